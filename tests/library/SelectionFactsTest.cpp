/*
 * Puts an ImageLibrary into known states and checks what it then says about single items and about
 * the selection: status words, items to locate, pending fields, the noun for a group of files and
 * the values on a tile. The tests write straight into the library's own sets and maps with set(),
 * then ask, and the answers follow the latest content with no refresh step between. Ids stand for
 * items throughout, and several tests pass ids the library does not hold. Texts with grouped
 * numbers run under a fixture that fixes the locale.
 */
#include "library/ImageLibrary.h"

#include "library/LibraryFixtures.h"
#include "library/SelectionFacts.h"
#include "library/UndoWords.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::picture;
using Noun = RefusalText::CatalogOnlyNoun;

// Pins the default locale to US English, so that 1200 is written as "1,200" on any machine. The
// default locale belongs to the whole process, so TearDown sets it back to the system's for the
// tests that run afterwards.
class LibraryStatusWordsTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

// Four pictures; the test gives them file states and selects some.
struct States {
    ImageLibrary library;
    // Kept beside the library so that a test can name an item by its index. The indexes match the
    // library's order as long as a test does not replace the assets.
    QList<ImageAsset> items;

    States()
    {
        for (const char* name : { "a.jpg", "b.jpg", "c.jpg", "d.jpg" })
            items << picture(QString::fromLatin1(name));
        library.assets.set(items);
    }
    QUuid id(int i) const { return items[i].id(); }
    // Replaces the whole selection. The ids go into a set, so the order of the indexes is lost,
    // and any order in an answer has to come from the library.
    void select(const QList<int>& indexes)
    {
        ImageLibrary::IDSet ids;
        for (int i : indexes)
            ids.insert(id(i));
        library.selectedIDs.set(ids);
    }
};

TEST(SelectionFactsTest, FileStateWordsOfOneItemByPrecedence)
{
    States s;
    // Items 0 and 1 are given more than one state at once to show which wins. Item 0 is missing,
    // replaced and noted as in the Trash, and reads as missing; item 1 is replaced and noted as
    // cloud only, and reads as replaced. Items 2 and 3 have a note alone.
    s.library.missingIDs.set({ s.id(0) });
    s.library.changedIDs.set({ s.id(0), s.id(1) });
    s.library.fileNotes.set({ { s.id(0), FileNote::inTrash() }, { s.id(1), FileNote::cloudOnly() },
        { s.id(2), FileNote::offline(QStringLiteral("Backup")) }, { s.id(3), FileNote::changed() } });

    EXPECT_EQ(s.library.fileStateWords(s.id(0)), QStringLiteral("File not found"));
    EXPECT_EQ(s.library.fileStateWords(s.id(1)), QStringLiteral("A different file is now at this location"));
    EXPECT_EQ(s.library.fileStateWords(s.id(2)), QStringLiteral("Drive not connected: Backup"));
    EXPECT_EQ(s.library.fileStateWords(s.id(3)), QStringLiteral("Changed by another app"));
    // Having state words does not make a file unavailable: a file on a drive that is not connected
    // gives its words as the reason, while one changed by another app gives none.
    EXPECT_EQ(s.library.fileUnavailableReason(s.id(2)), QStringLiteral("Drive not connected: Backup"));
    EXPECT_EQ(s.library.fileUnavailableReason(s.id(3)), std::nullopt);

    // With both sets emptied, the notes that they covered come through for items 0 and 1.
    s.library.missingIDs.set({});
    s.library.changedIDs.set({});
    EXPECT_EQ(s.library.fileStateWords(s.id(0)), QStringLiteral("In the Trash"));
    EXPECT_EQ(s.library.fileStateWords(s.id(1)), QStringLiteral("In the cloud, not downloaded"));
    // A cloud-only file has its own state words but no reason for being unavailable.
    EXPECT_EQ(s.library.fileUnavailableReason(s.id(1)), std::nullopt);
    s.library.fileNotes.set({});
    EXPECT_EQ(s.library.fileStateWords(s.id(0)), QStringLiteral("Available"));
    // An id the library does not know reads as available, the same as an item without any state.
    EXPECT_EQ(s.library.fileStateWords(QUuid::createUuid()), QStringLiteral("Available"));
}

TEST(SelectionFactsTest, SelectionStateWordsOnlyWhenAllAgree)
{
    // An empty optional means there is nothing to say for the selection as a whole. That covers
    // mixed states and an empty selection, and also a single available item, for which
    // fileStateWords would answer "Available".
    struct Case {
        const char* what;
        QList<int> selection;
        std::optional<QString> words;
    };
    // 0 missing, 1 missing, 2 in the Trash, 3 available; 0 is also replaced.
    const QList<Case> cases {
        { "two missing", { 0, 1 }, QStringLiteral("File not found") },
        { "missing and in the Trash", { 0, 2 }, std::nullopt },
        { "missing and available", { 1, 3 }, std::nullopt },
        { "missing and replaced counts as missing", { 0 }, QStringLiteral("File not found") },
        { "in the Trash alone", { 2 }, QStringLiteral("In the Trash") },
        { "available alone", { 3 }, std::nullopt },
        { "nothing selected", {}, std::nullopt },
    };
    for (const Case& c : cases) {
        // A new library for each case, so that neither the selection nor the states of one case
        // reach the next.
        States s;
        s.library.missingIDs.set({ s.id(0), s.id(1) });
        s.library.changedIDs.set({ s.id(0) });
        s.library.fileNotes.set({ { s.id(2), FileNote::inTrash() } });
        s.select(c.selection);
        EXPECT_EQ(s.library.selectionStateWords(), c.words) << c.what;
    }
}

TEST(SelectionFactsTest, SelectionStateWordsOfDrivesAndNotes)
{
    States s;
    s.library.fileNotes.set({ { s.id(0), FileNote::offline(QStringLiteral("Card")) },
        { s.id(1), FileNote::offline(QStringLiteral("Card")) },
        { s.id(2), FileNote::offline(QStringLiteral("Backup")) }, { s.id(3), FileNote::changed() } });
    // Agreement is about the finished words, drive name included. Items 0 and 1 both name "Card"
    // and share one text; items 1 and 2 are both offline, but on "Card" and "Backup", so no text
    // fits both.
    s.select({ 0, 1 });
    EXPECT_EQ(s.library.selectionStateWords(), QStringLiteral("Drive not connected: Card"));
    s.select({ 1, 2 });
    EXPECT_EQ(s.library.selectionStateWords(), std::nullopt);
    s.select({ 3 });
    EXPECT_EQ(s.library.selectionStateWords(), QStringLiteral("Changed by another app"));
}

TEST(SelectionFactsTest, SelectionStateWordsGiveUpOnHugeSelections)
{
    ImageLibrary library;
    ImageLibrary::IDSet many;
    // One id above the limit. The ids belong to no assets, which does not matter here: membership
    // in missingIDs is enough to give an id its state.
    for (int i = 0; i < SelectionFacts::kMaxSelectionForStateWords + 1; ++i)
        many.insert(QUuid::createUuid());
    library.missingIDs.set(many);
    library.selectedIDs.set(many);
    EXPECT_EQ(library.selectionStateWords(), std::nullopt);
    // Dropping one id brings the selection to exactly kMaxSelectionForStateWords, which still gets
    // an answer, so the limit itself is allowed. missingIDs keeps the larger set, and each
    // selected id is still in it.
    many.erase(many.begin());
    library.selectedIDs.set(many);
    EXPECT_EQ(library.selectionStateWords(), QStringLiteral("File not found"));
}

TEST(SelectionFactsTest, LocateTargetsAreSelectedMissingOrOfflineItemsInOrder)
{
    States s;
    s.library.missingIDs.set({ s.id(3) });
    s.library.fileNotes.set({ { s.id(0), FileNote::offline(QStringLiteral("Card")) },
        { s.id(1), FileNote::inTrash() }, { s.id(2), FileNote::cloudOnly() } });
    // Items 0 and 3 already qualify by their state, but without a selection there is nothing to
    // locate.
    EXPECT_TRUE(s.library.locateTargets().isEmpty());
    // Selected back to front, yet the answer comes in library order. Items 1 and 2 drop out
    // because files in the Trash or in the cloud are not ones to be located.
    s.select({ 3, 2, 1, 0 });
    EXPECT_EQ(test::namesOf(s.library.locateTargets()), QStringList({ "a.jpg", "d.jpg" }));
}

TEST(SelectionFactsTest, ChangedByAppSelectionInLibraryOrder)
{
    States s;
    // Item 2 is changed but will not be selected, and item 1 will be selected but is in the Trash.
    // That leaves items 0 and 3, again in library order although 3 is named first in the
    // selection.
    s.library.fileNotes.set({ { s.id(0), FileNote::changed() }, { s.id(2), FileNote::changed() },
        { s.id(3), FileNote::changed() }, { s.id(1), FileNote::inTrash() } });
    s.select({ 3, 1, 0 });
    EXPECT_EQ(s.library.changedByAppSelection(), QList<QUuid>({ s.id(0), s.id(3) }));
}

TEST(SelectionFactsTest, SelectedPendingIDs)
{
    States s;
    // Item 1 has an entry with no fields in it, which counts as nothing pending. Item 2 has a
    // pending field but stays unselected, and item 3 is selected without an entry, so item 0 alone
    // remains.
    s.library.pendingEmbedFields.set(
        { { s.id(0), { MetaField::rating } }, { s.id(1), {} }, { s.id(2), { MetaField::label } } });
    s.select({ 0, 1, 3 });
    EXPECT_EQ(s.library.selectedPendingIDs(), ImageLibrary::IDSet({ s.id(0) }));
}

TEST(SelectionFactsTest, AllVideos)
{
    ImageLibrary library;
    const ImageAsset clip = picture("a.mov", {}, std::nullopt, MediaKind::video);
    const ImageAsset other = picture("b.mov", {}, std::nullopt, MediaKind::video);
    const ImageAsset still = picture("c.jpg");
    library.assets.set({ clip, other, still });
    EXPECT_TRUE(library.allVideos({ clip.id(), other.id() }));
    EXPECT_FALSE(library.allVideos({ clip.id(), still.id() }));
    // Ids that are not in the library are passed over, so a set with nothing but unknown ids is
    // answered like the empty set: true, as no item contradicts it. A caller that needs at least
    // one video has to check for that itself.
    EXPECT_TRUE(library.allVideos({ QUuid::createUuid() }));
    EXPECT_TRUE(library.allVideos({}));
}

TEST(SelectionFactsTest, CatalogOnlyNounByKind)
{
    ImageLibrary library;
    const ImageAsset still = picture("a.jpg");
    const ImageAsset clip = picture("b.mov", {}, std::nullopt, MediaKind::video);
    const ImageAsset song = picture("c.mp3", {}, std::nullopt, MediaKind::audio);
    const ImageAsset paper = picture("d.pdf", {}, std::nullopt, MediaKind::document);
    const ImageAsset model = picture("e.usdz", {}, std::nullopt, MediaKind::model3D);
    const ImageAsset model2 = picture("f.obj", {}, std::nullopt, MediaKind::model3D);
    library.assets.set({ still, clip, song, paper, model, model2 });
    EXPECT_EQ(library.catalogOnlyNoun({ still.id() }), Noun::image);
    EXPECT_EQ(library.catalogOnlyNoun({ clip.id() }), Noun::video);
    EXPECT_EQ(library.catalogOnlyNoun({ song.id() }), Noun::audio);
    EXPECT_EQ(library.catalogOnlyNoun({ paper.id() }), Noun::document);
    // The unknown id does not turn the group into a mixed one; the kinds of the items that are
    // found decide.
    EXPECT_EQ(library.catalogOnlyNoun({ model.id(), model2.id(), QUuid::createUuid() }), Noun::model3D);
    EXPECT_EQ(library.catalogOnlyNoun({ still.id(), clip.id() }), Noun::mixed);
    // With no item there is no kind to name, so the general noun is the answer.
    EXPECT_EQ(library.catalogOnlyNoun({}), Noun::mixed);
}

TEST(SelectionFactsTest, CatalogOnlyNounWords)
{
    // Each row holds the noun, the word for a count of one and the word for other counts. Zero
    // takes the plural, as in "0 videos".
    const QList<std::tuple<Noun, const char*, const char*>> table {
        { Noun::video, "video", "videos" },
        { Noun::audio, "audio file", "audio files" },
        { Noun::document, "document", "documents" },
        { Noun::model3D, "3D model", "3D models" },
        { Noun::image, "image file", "image files" },
        { Noun::mixed, "item", "items" },
    };
    for (const auto& [noun, one, many] : table) {
        EXPECT_EQ(RefusalText::word(noun, 1), QString::fromUtf8(one));
        EXPECT_EQ(RefusalText::word(noun, 0), QString::fromUtf8(many));
        EXPECT_EQ(RefusalText::word(noun, 2), QString::fromUtf8(many));
    }
}

TEST(SelectionFactsTest, CatalogOnlyChanges)
{
    ImageLibrary library;
    const ImageAsset png = picture("a.png");
    const ImageAsset heic = picture("b.heic");
    const ImageAsset model = picture("c.usdz", {}, LabelColor::red, MediaKind::model3D);
    // Differs from the model above in having no label, so it has no change to report and must stay
    // out of the result.
    const ImageAsset plainModel = picture("d.usdz", {}, std::nullopt, MediaKind::model3D);
    const ImageAsset unshown = picture("e.jpg");
    const ImageAsset labelled = picture("f.jpg", {}, LabelColor::red);
    library.assets.set({ png, heic, model, plainModel, unshown, labelled });
    library.cantShowIDs.set({ unshown.id() });
    // Both pictures get the same edit, so that the file format alone makes the difference in the
    // answer.
    library.editedOrientations.set({ { png.id(), 6 }, { heic.id(), 6 } });
    library.editedRatings.set({ { unshown.id(), 3 } });

    const ImageLibrary::IDSet all { png.id(), heic.id(), model.id(), plainModel.id(), unshown.id(),
        labelled.id() };
    // A PNG holds its orientation; a HEIC does not; the model's label and the
    // rating of a picture that cannot be shown live in the catalog alone.
    EXPECT_EQ(
        library.catalogOnlyChangeIDs(all), ImageLibrary::IDSet({ heic.id(), model.id(), unshown.id() }));
    // Both items carry a change, an orientation and a label, but neither is one that lives in the
    // catalog alone, so the answer is empty.
    EXPECT_EQ(library.catalogOnlyChangeIDs({ png.id(), labelled.id() }), ImageLibrary::IDSet());
    EXPECT_TRUE(library.catalogOnlyChangeIDs({}).isEmpty());
}

TEST_F(LibraryStatusWordsTest, FinishedCountText)
{
    // The flag picks the verb: false gives "embedded", true gives "rebuilt". The extra parentheses
    // are needed because the macro would otherwise take the commas inside the braces as separators
    // between its arguments.
    EXPECT_EQ((FinishedCount { 12, 15, false }.text()), QStringLiteral("12/15 embedded"));
    EXPECT_EQ((FinishedCount { 1200, 1500, true }.text()), QStringLiteral("1,200/1,500 rebuilt"));
}

TEST_F(LibraryStatusWordsTest, UndoAndRedoTitlesGroupCounts)
{
    QList<QUuid> ids;
    // More than 999 ids, so that the count in the title needs a group separator.
    for (int i = 0; i < 1500; ++i)
        ids << QUuid::createUuid();
    const UndoableAction action { UndoableAction::AddItems { ids, {} } };
    EXPECT_EQ(UndoWords::menuTitle(action), QStringLiteral("Undo Add 1,500 Items"));
    EXPECT_EQ(UndoWords::redoMenuTitle(action), QStringLiteral("Redo Add 1,500 Items"));
    // The title for a rating edit names the action without a count, even when the action is empty.
    const UndoableAction rating { UndoableAction::EditRating {} };
    EXPECT_EQ(UndoWords::redoMenuTitle(rating), QStringLiteral("Redo Edit Rating"));
}

TEST(SelectionFactsTest, TileDetailValuesPreferEdits)
{
    ImageLibrary library;
    // The file has a value for each field that is edited below, so a wrong preference would show.
    // The title and the subseconds get no edit and must come through from the file.
    const ImageAsset asset = picture("IMG_1.jpg", [](ExtendedMetadata& m) {
        m.setRating(2);
        m.setTitle(QStringLiteral("File title"));
        m.setCaption(QStringLiteral("File caption"));
        m.setPeople(QStringList { QStringLiteral("Ann") });
        m.setOrientation(1);
        m.setCaptureSubseconds(QStringLiteral("25"));
    });
    library.assets.set({ asset });
    library.editedRatings.set({ { asset.id(), 5 } });
    library.editedCaptions.set({ { asset.id(), QStringLiteral("Edited caption") } });
    // List fields are nested: the field first, then the item's id, then its list. The edited list
    // replaces the file's list instead of adding to it, so "Ann" is gone.
    library.editedListFields.set(
        { { MetaField::people, { { asset.id(), QStringList { QStringLiteral("Bo") } } } } });
    library.editedOrientations.set({ { asset.id(), 6 } });

    const TileDetailValues values = library.tileDetailValues(asset);
    EXPECT_EQ(values.fileName, QStringLiteral("IMG_1.jpg"));
    EXPECT_EQ(values.rating, 5);
    EXPECT_EQ(values.title, QStringLiteral("File title"));
    EXPECT_EQ(values.description, QStringLiteral("Edited caption"));
    EXPECT_EQ(values.people, QStringList { QStringLiteral("Bo") });
    EXPECT_EQ(values.captureSubseconds, QStringLiteral("25"));
    // Turned to orientation 6: the 4000 x 3000 file stands upright.
    EXPECT_EQ(values.pixelWidth, 3000);
    EXPECT_EQ(values.pixelHeight, 4000);
    EXPECT_EQ(values.fileType, QStringLiteral("JPG"));
    EXPECT_EQ(values.duration, std::nullopt);
}

TEST(SelectionFactsTest, TileDetailValuesWithoutMetadata)
{
    ImageLibrary library;
    // An item without metadata. Sizes fall back to 0, the optional values to none and the flags to
    // false, while the file name and type are still known because they come from the path.
    const ImageAsset asset = test::unread("clip.mov");
    library.assets.set({ asset });
    const TileDetailValues values = library.tileDetailValues(asset);
    EXPECT_EQ(values.fileName, QStringLiteral("clip.mov"));
    EXPECT_EQ(values.pixelWidth, 0);
    EXPECT_EQ(values.pixelHeight, 0);
    EXPECT_EQ(values.fileSizeBytes, 0);
    EXPECT_EQ(values.captureDate, std::nullopt);
    EXPECT_FALSE(values.captureDateIsUTC);
    EXPECT_FALSE(values.hasLocation);
    EXPECT_FALSE(values.timeUncertain);
    EXPECT_EQ(values.camera, std::nullopt);
    EXPECT_EQ(values.fileType, QStringLiteral("MOV"));
}

TEST(SelectionFactsTest, TileDetailValuesOfCaptureLocationAndDuration)
{
    ImageLibrary library;
    const ImageAsset clip = picture(
        "clip.mp4",
        [](ExtendedMetadata& m) {
            m.setDuration(12.5);
            // The camera's clock says 10:20:30 at two hours ahead of UTC. The tile shows that
            // clock time, so the date below reads 10:20:30 and not 08:20:30; its UTC zone merely
            // carries the clock reading, and captureDateIsUTC stays false to say so.
            m.setCaptureClock(QStringLiteral("2023:05:01 10:20:30"));
            m.setCaptureOffset(QStringLiteral("+02:00"));
            m.setLatitude(47.0);
            m.setLongitude(8.0);
            m.setGpsTrustChoice(QStringLiteral("trust"));
        },
        std::nullopt, MediaKind::video);
    const ImageAsset distrusted = picture("b.jpg", [](ExtendedMetadata& m) {
        // A still picture with a duration in its metadata shows none, unlike the video above with
        // its 12.5 seconds.
        m.setDuration(3.0);
        m.setLatitude(47.0);
        m.setLongitude(8.0);
        // The coordinates equal those of the clip, so the choice not to trust them is what makes
        // hasLocation false.
        m.setGpsTrustChoice(QStringLiteral("dontTrust"));
    });
    library.assets.set({ clip, distrusted });

    const TileDetailValues values = library.tileDetailValues(clip);
    EXPECT_EQ(values.duration, 12.5);
    EXPECT_TRUE(values.hasLocation);
    // Must stop the test on failure, as the next check dereferences the optional.
    ASSERT_TRUE(values.captureDate);
    EXPECT_EQ(*values.captureDate, QDateTime(QDate(2023, 5, 1), QTime(10, 20, 30), QTimeZone::utc()));
    EXPECT_FALSE(values.captureDateIsUTC);

    const TileDetailValues other = library.tileDetailValues(distrusted);
    EXPECT_FALSE(other.hasLocation);
    EXPECT_EQ(other.duration, std::nullopt);
}

TEST(SelectionFactsTest, SourceDevice)
{
    ExtendedMetadata phone;
    phone.setMake(QStringLiteral("Apple"));
    phone.setModel(QStringLiteral("iPhone 12"));
    EXPECT_EQ(ImageLibrary::sourceDevice(&phone), QStringLiteral("Apple iPhone 12"));
    ExtendedMetadata gopro;
    // With neither make nor model set, the firmware text alone is enough to name the camera.
    gopro.setVideoFirmware(QStringLiteral("HD9.01.01.60.00"));
    EXPECT_EQ(ImageLibrary::sourceDevice(&gopro), QStringLiteral("GoPro HERO9 Black"));
    const ExtendedMetadata nothing;
    EXPECT_EQ(ImageLibrary::sourceDevice(&nothing), std::nullopt);
    // A null pointer is accepted and answered like metadata that names no device.
    EXPECT_EQ(ImageLibrary::sourceDevice(nullptr), std::nullopt);
}

} // namespace
} // namespace vt
