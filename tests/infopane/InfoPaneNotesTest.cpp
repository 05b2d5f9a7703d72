/*
 * Checks what the info pane says about the shown items: title, state banner and groups, notes,
 * page counts, and the applications that can open them. The fixture tests build items in memory,
 * put ids and notes into the library's observable sets, then ask InfoPaneShown, InfoPaneTitle or
 * InfoPaneModel for the resulting text. Each test gets its own library, but page counts and the
 * application cache outlive a test, so the tests using them clear them first. Page counts also
 * arrive from background work, so those tests ask once, wait, and ask again.
 */
#include "infopane/InfoPaneNotes.h"

#include "infopane/InfoField.h"

#include "help/OpenIn.h"
#include "infopane/InfoPaneModel.h"
#include "infopane/InfoPanePages.h"
#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"
#include "platform/WorkPool.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace vt {
namespace {

// Builds a catalog item under /photos without creating a file. Each call makes a new id, so two
// items of the same name are still different items. The metadata record is always filled in, which
// lets the updateMetadata callbacks further down use m-> without testing it.
ImageAsset item(const QString& name, MediaKind kind = MediaKind::image)
{
    ImageAsset asset(QUuid::createUuid(), QStringLiteral("/photos/") + name, ImageAsset::extensionOf(name),
        std::nullopt, std::nullopt, kind);
    AssetMetadata record;
    record.extendedMetadata = ExtendedMetadata();
    asset.setMetadata(record);
    return asset;
}

// Flattens the groups to their sentences in order, so one comparison checks their number, wording
// and sequence.
QStringList words(const QList<InfoPaneShown::StateGroup>& groups)
{
    QStringList list;
    for (const auto& group : groups)
        list.append(group.words);
    return list;
}

class InfoPaneNotesTest : public ::testing::Test {
protected:
    // The expected texts are English and group digits with a comma, so the machine's own locale
    // must not decide them. The default is process-wide and stays set after the test.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ImageLibrary library;
};

TEST_F(InfoPaneNotesTest, Titles)
{
    // An empty selection has no title at all, which is different from an empty string.
    EXPECT_EQ(InfoPaneTitle::text({}), std::nullopt);
    EXPECT_EQ(InfoPaneTitle::text({ item("IMG_0001.JPG") }), QStringLiteral("IMG_0001.JPG"));
    QList<ImageAsset> many;
    // More than 999 items are needed for the thousands separator to show: 1234 becomes "1,234
    // items".
    for (int i = 0; i < 1234; ++i)
        many.append(item(QStringLiteral("x%1.jpg").arg(i)));
    EXPECT_EQ(InfoPaneTitle::text(many), QStringLiteral("1,234 items"));
}

TEST_F(InfoPaneNotesTest, LongListsOfTheSameItemsGiveTheSameStampAndKeyWhoeverHoldsThem)
{
    // Enough items for their ids to be hashed in several runs on several threads.
    QList<ImageAsset> items;
    for (int i = 0; i < 70'001; ++i)
        items.append(
            ImageAsset(QUuid::createUuid(), QStringLiteral("/p/%1.jpg").arg(i), QStringLiteral("jpg")));
    // Built from iterators to get storage of its own. A plain QList copy would share the buffer
    // with items, and equal results would then say nothing about equal contents.
    QList<ImageAsset> copy(items.cbegin(), items.cend());
    ASSERT_FALSE(copy.isSharedWith(items));
    EXPECT_EQ(SelectedItems(items).stamp, SelectedItems(copy).stamp);
    EXPECT_EQ(InfoPaneShown::selectionKey(items), InfoPaneShown::selectionKey(copy));
    // Two items of different runs trade places: another stamp, the same key.
    copy.swapItemsAt(10, 70'000);
    // The stamp depends on the order of the items, while the selection key depends just on which
    // items they are.
    EXPECT_NE(SelectedItems(items).stamp, SelectedItems(copy).stamp);
    EXPECT_EQ(InfoPaneShown::selectionKey(items), InfoPaneShown::selectionKey(copy));
    // One item of the last run replaced: both differ.
    copy.swapItemsAt(10, 70'000);
    // The second swap has restored the original order, so the replaced item at index 70,000 is the
    // sole difference between the lists.
    copy.last() = ImageAsset(QUuid::createUuid(), QStringLiteral("/p/other.jpg"), QStringLiteral("jpg"));
    EXPECT_NE(SelectedItems(items).stamp, SelectedItems(copy).stamp);
    EXPECT_NE(InfoPaneShown::selectionKey(items), InfoPaneShown::selectionKey(copy));
    // The key starts with the number of items and a hyphen, here 70001 for the indexes 0 to
    // 70,000.
    EXPECT_TRUE(InfoPaneShown::selectionKey(copy).startsWith(QStringLiteral("70001-")));
}

TEST_F(InfoPaneNotesTest, ShownItemsFollowTheSlideshowThenTheSelection)
{
    const ImageAsset a = item("a.jpg");
    const ImageAsset b = item("b.jpg");
    const ImageAsset c = item("c.jpg");
    library.assets.set({ a, b, c });
    // Given as c, a on purpose: the ids form a set, and the shown items below come back as a, c,
    // in catalog order.
    library.selectedIDs.set({ c.id(), a.id() });
    auto ids = [](const QList<ImageAsset>& items) {
        QList<QUuid> list;
        for (const auto& i : items)
            list.append(i.id());
        return list;
    };
    EXPECT_EQ(ids(InfoPaneShown::items(library, std::nullopt)), QList<QUuid>({ a.id(), c.id() }));
    // A slideshow item replaces the selection even though b is not selected.
    EXPECT_EQ(ids(InfoPaneShown::items(library, b.id())), QList<QUuid>({ b.id() }));
    // An id that is not in the catalog is ignored and the selection counts again, so a stale
    // slideshow id does not empty the pane.
    EXPECT_EQ(ids(InfoPaneShown::items(library, QUuid::createUuid())), QList<QUuid>({ a.id(), c.id() }));
    const QString key = InfoPaneShown::selectionKey({ a, c });
    EXPECT_TRUE(key.startsWith(QStringLiteral("2-")));
    EXPECT_EQ(key, InfoPaneShown::selectionKey({ c, a }));
    // Both selections hold two items and so share the "2-" prefix; the ids must make the
    // difference.
    EXPECT_NE(key, InfoPaneShown::selectionKey({ a, b }));
}

// After Select All the shown items are the catalog's list itself; once the
// selection or the shown list changed, they are found item by item again.
TEST_F(InfoPaneNotesTest, ShownItemsAfterSelectAllAreTheListUntilEitherChanges)
{
    const ImageAsset a = item("a.jpg");
    const ImageAsset b = item("b.jpg");
    const ImageAsset c = item("c.jpg");
    library.assets.set({ a, b, c });
    auto ids = [](const QList<ImageAsset>& items) {
        QList<QUuid> list;
        for (const auto& i : items)
            list.append(i.id());
        return list;
    };
    library.selectAll();
    const QList<ImageAsset> all = InfoPaneShown::items(library, std::nullopt);
    // Shared storage shows that no item was copied or looked up: the result is the catalog's own
    // list.
    EXPECT_TRUE(all.isSharedWith(library.assets.get()));
    EXPECT_EQ(ids(all), QList<QUuid>({ a.id(), b.id(), c.id() }));

    // Replaces the full selection with two of the three items, so the whole list may no longer be
    // handed out.
    library.syncSelectionFromGrid({ a.id(), c.id() }, a.id());
    EXPECT_EQ(ids(InfoPaneShown::items(library, std::nullopt)), QList<QUuid>({ a.id(), c.id() }));

    // Select All over a list that hides an item takes the shown ones only.
    library.individuallyHiddenIDs.set({ b.id() });
    library.selectAll();
    const QList<ImageAsset> shown = InfoPaneShown::items(library, std::nullopt);
    // With b hidden, Select All covers two of three items. Handing out the catalog's list here
    // would bring the hidden item back into the pane.
    EXPECT_FALSE(shown.isSharedWith(library.assets.get()));
    EXPECT_EQ(ids(shown), QList<QUuid>({ a.id(), c.id() }));
}

// Several items carry two states at once, and the banner has room for one. The expected titles fix
// the order: a replaced file comes before a change note, a change note before missing, and missing
// before a Trash note.
TEST_F(InfoPaneNotesTest, OneItemShowsTheFirstStateByPrecedence)
{
    ImageAsset both = item("both.jpg");
    ImageAsset lost = item("lost.jpg");
    ImageAsset trashed = item("trashed.jpg");
    ImageAsset cloud = item("cloud.jpg");
    ImageAsset away = item("away.jpg");
    ImageAsset stopped = item("stopped.jpg");
    // Details count as not read when this flag is set and the id is also in stoppedIDs. The item
    // "fine" is in stoppedIDs without the flag and gets no banner.
    stopped.updateMetadata([](std::optional<AssetMetadata>& m) { m->detailsPending = true; });
    ImageAsset fine = item("fine.jpg");
    // Missing now, but last seen changed by another app: the change is told first.
    ImageAsset edited = item("edited.jpg");
    library.assets.set({ both, lost, trashed, cloud, away, stopped, fine, edited });
    // both.jpg is in changedIDs and also has a changed note. The set wins, so its title tells of a
    // different file and not of a change by another app.
    library.changedIDs.set({ both.id() });
    // Both ids are missing, yet they end differently: lost has a Trash note and reads "File not
    // found", edited has a changed note and reads "Changed by another app".
    library.missingIDs.set({ lost.id(), edited.id() });
    library.fileNotes.set({ { both.id(), FileNote::changed() }, { lost.id(), FileNote::inTrash() },
        { edited.id(), FileNote::changed() }, { trashed.id(), FileNote::inTrash() },
        { cloud.id(), FileNote::cloudOnly() }, { away.id(), FileNote::offline(QStringLiteral("Archive")) } });
    library.stoppedIDs = { stopped.id(), fine.id() };

    struct Case {
        // A reference is enough, as the items are locals declared before the table and outlive it.
        const ImageAsset& item;
        std::optional<QString> title;
        bool legend;
    };
    const Case cases[] = {
        { both, QStringLiteral("A different file is now at this location"), true },
        { lost, QStringLiteral("File not found"), true },
        { trashed, QStringLiteral("In the Trash"), true },
        { cloud, QStringLiteral("In the cloud, not downloaded"), true },
        { away, QStringLiteral("Drive not connected: Archive"), true },
        { stopped, QStringLiteral("Details not read yet. Choose Rebuild."), false },
        { fine, std::nullopt, false },
        { edited, QStringLiteral("Changed by another app"), true },
    };
    for (const Case& c : cases) {
        const auto banner = InfoPaneShown::banner(library, c.item);
        // Reduces the banner to an optional title, so that "no banner" and "wrong title" are
        // caught by the same comparison.
        EXPECT_EQ(banner ? std::optional<QString>(banner->title) : std::nullopt, c.title);
        if (banner) {
            // Checked just for items with a banner, so the legend value in the row of "fine" has
            // no effect.
            EXPECT_EQ(banner->legend, c.legend) << banner->title.toStdString();
        }
    }
    EXPECT_TRUE(InfoPaneShown::banner(library, both)->red);
    EXPECT_TRUE(InfoPaneShown::banner(library, away)->secondary);
}

TEST_F(InfoPaneNotesTest, GroupsOfSeveralItems)
{
    const ImageAsset lost = item("lost.jpg");
    const ImageAsset trashed = item("trashed.jpg");
    library.assets.set({ lost, trashed });
    library.missingIDs.set({ lost.id() });
    library.fileNotes.set({ { trashed.id(), FileNote::inTrash() } });
    const auto groups = InfoPaneShown::stateGroups(library, { lost, trashed });
    // An assertion that ends the test, because the lines after it index into the list.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].words, QStringLiteral("1 selected item cannot be found"));
    EXPECT_TRUE(groups[0].red);
    EXPECT_EQ(groups[0].button, QStringLiteral("Locate Missing\u2026"));
    EXPECT_EQ(groups[0].action, InfoPaneShown::StateGroup::Action::locateMissing);
    // The group carries the ids it speaks for, so its button can act on those items and not on the
    // whole selection.
    EXPECT_EQ(groups[0].ids, QList<QUuid>({ lost.id() }));
    EXPECT_EQ(groups[1].words, QStringLiteral("1 selected item is in the Trash"));
    EXPECT_EQ(groups[1].hint, QStringLiteral("Put it back from the Trash, or remove it from the catalog."));

    const ImageAsset z = item("z.jpg");
    const ImageAsset a1 = item("a1.jpg");
    const ImageAsset a2 = item("a2.jpg");
    // Setting the notes replaces the whole map, so the Trash note from above is gone. Items on the
    // same drive are gathered by its name: three notes give two groups.
    library.fileNotes.set({ { z.id(), FileNote::offline(QStringLiteral("Zeta")) },
        { a1.id(), FileNote::offline(QStringLiteral("Alpha")) },
        { a2.id(), FileNote::offline(QStringLiteral("Alpha")) } });
    const auto drives = InfoPaneShown::stateGroups(library, { z, a1, a2 });
    // Alpha comes first although z leads the items passed in, so the groups do not follow the
    // selection's order.
    EXPECT_EQ(words(drives),
        QStringList({ "2 selected items are on a drive that is not connected (Alpha)",
            "1 selected item is on a drive that is not connected (Zeta)" }));
    // The hint agrees in number with its group: two items on Alpha read "their files are", the one
    // on Zeta "its file is".
    EXPECT_TRUE(drives[0].hint->contains(QStringLiteral("their files are")));
    EXPECT_TRUE(drives[1].hint->contains(QStringLiteral("its file is")));

    const ImageAsset r1 = item("r1.jpg");
    const ImageAsset r2 = item("r2.jpg");
    const ImageAsset r3 = item("r3.jpg");
    library.fileNotes.set({ { r1.id(), FileNote::changed() } });
    // r1 is in this set and also has a changed note. Unlike the banner, the groups do not pick one
    // state: r1 is counted in both, so three items give counts of 3 and 1.
    library.changedIDs.set({ r1.id(), r2.id(), r3.id() });
    const auto replaced = InfoPaneShown::stateGroups(library, { r1, r2, r3 });
    EXPECT_EQ(words(replaced),
        QStringList({ "3 selected items have a different file at their location",
            "1 selected item was changed by another app" }));
    EXPECT_EQ(replaced[0].ids.size(), 3);
    EXPECT_TRUE(InfoPaneShown::allReplaced(library, { r1, r2, r3 }));
    // One item outside changedIDs is enough to make the answer false.
    EXPECT_FALSE(InfoPaneShown::allReplaced(library, { r1, z }));

    library.changedIDs.set({});
    library.fileNotes.set({});
    // lost.jpg is still in missingIDs, but it is not among the items asked about, so it adds no
    // group.
    EXPECT_TRUE(InfoPaneShown::stateGroups(library, { r1, r2 }).isEmpty());
}

TEST_F(InfoPaneNotesTest, OpenableItems)
{
    const ImageAsset lost = item("lost.jpg");
    const ImageAsset cloud = item("cloud.jpg");
    const ImageAsset trashed = item("trashed.jpg");
    const ImageAsset edited = item("edited.jpg");
    // The items are never put into library.assets: the paths come from the items passed in, and
    // the library just supplies their states.
    EXPECT_EQ(
        InfoPaneShown::openablePaths(library, { lost, cloud }), QStringList({ lost.path(), cloud.path() }));
    library.fileNotes.set({ { trashed.id(), FileNote::inTrash() } });
    EXPECT_EQ(InfoPaneShown::openablePaths(library, { lost, trashed }), QStringList({ lost.path() }));
    library.missingIDs.set({ lost.id() });
    library.fileNotes.set({ { cloud.id(), FileNote::cloudOnly() }, { trashed.id(), FileNote::inTrash() },
        { edited.id(), FileNote::changed() } });
    // Missing and trashed items drop out, while cloud-only and changed ones stay. The remaining
    // paths keep the order of the items passed in.
    EXPECT_EQ(InfoPaneShown::openablePaths(library, { lost, cloud, trashed, edited }),
        QStringList({ cloud.path(), edited.path() }));
}

TEST_F(InfoPaneNotesTest, CatalogOnlyAndFormatNotes)
{
    const ImageAsset jpeg = item("a.jpg");
    const ImageAsset bmp = item("a.bmp");
    const ImageAsset heic = item("b.heic");
    library.assets.set({ jpeg, bmp, heic });
    EXPECT_EQ(InfoPaneShown::catalogOnlyNote(library, { jpeg }), std::nullopt);
    EXPECT_EQ(InfoPaneShown::catalogOnlyNote(library, { bmp }),
        QStringLiteral("Saved in the catalog only: changes are not written into this file."));
    // A mixed selection gets its own wording, so the note does not claim that the JPEG's changes
    // stay out of its file too.
    EXPECT_EQ(InfoPaneShown::catalogOnlyNote(library, { jpeg, bmp }),
        QStringLiteral("Saved in the catalog only for some selected items: their changes are not written "
                       "into their files."));
    EXPECT_EQ(InfoPaneShown::catalogOnlyNote(library, { jpeg, jpeg, heic }), std::nullopt);
    // The one BMP stands fifth among repeated types, so a check that stopped at the first items or
    // types would miss it.
    EXPECT_TRUE(InfoPaneShown::catalogOnlyNote(library, { jpeg, jpeg, heic, heic, bmp, jpeg }));
    // The HEIC gave no note a moment ago; a rotation held in the catalog is enough to give it one,
    // with a text about the rotation alone.
    library.editedOrientations.set({ { heic.id(), 6 } });
    EXPECT_EQ(InfoPaneShown::catalogOnlyNote(library, { heic }),
        QStringLiteral("This item\u2019s rotation is stored only in the catalog."));

    ImageAsset sidecar = item("c.cr2");
    sidecar.updateMetadata([](std::optional<AssetMetadata>& m) {
        ExtendedMetadata e;
        e.setSidecarName(QStringLiteral("IMG_0001.XMP"));
        m->extendedMetadata = e;
    });
    EXPECT_EQ(
        InfoPaneShown::formatNote(library, { sidecar }, true), QStringLiteral("Tags read from IMG_0001.XMP"));
    // The sidecar's name belongs to one item, so it is not told for a selection of two.
    EXPECT_EQ(InfoPaneShown::formatNote(library, { sidecar, jpeg }, true), std::nullopt);

    const ImageAsset song = item("s.mp3", MediaKind::audio);
    const ImageAsset film = item("f.mov", MediaKind::video);
    library.cantShowIDs.set({ song.id(), film.id(), jpeg.id() });
    // An audio file has no picture to show, so being in cantShowIDs gives it no note, while the
    // film in the same set gets one.
    EXPECT_EQ(InfoPaneShown::formatNote(library, { song }, false), std::nullopt);
    EXPECT_TRUE(InfoPaneShown::formatNote(library, { film }, false)
                    ->startsWith(QStringLiteral("Cannot show this file")));
    EXPECT_EQ(InfoPaneShown::formatNote(library, { jpeg }, false),
        QStringLiteral(
            "Cannot show this file: this computer cannot open it. Tags can still be changed; they are saved "
            "in the catalog only."));
    // The same JPEG had no such note at the start of the test. Being in cantShowIDs now makes it
    // catalog-only, in line with the format note above.
    EXPECT_TRUE(InfoPaneShown::catalogOnlyNote(library, { jpeg }).has_value());
    // A missing file is said to be missing, not to be one this computer cannot open.
    library.missingIDs.set({ jpeg.id() });
    EXPECT_EQ(InfoPaneShown::formatNote(library, { jpeg }, false), std::nullopt);
}

TEST_F(InfoPaneNotesTest, PageCountsOfDocumentsAndPictures)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("twelve.pdf"));
    {
        // The inner block matters: painter and writer are destroyed at its end, in that order,
        // which completes the PDF before anything counts its pages.
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A6));
        QPainter painter(&writer);
        // The first page exists as soon as painting begins, so 11 calls of newPage make 12 pages.
        for (int i = 1; i < 12; ++i)
            writer.newPage();
    }
    EXPECT_EQ(InfoPaneModel::countPages(pdf), QStringLiteral("12"));
    const QString ai = dir.filePath(QStringLiteral("drawing.ai"));
    // The same bytes under another extension: an .ai file with PDF content is counted like a PDF.
    ASSERT_TRUE(QFile::copy(pdf, ai));
    EXPECT_EQ(InfoPaneModel::countPages(ai), QStringLiteral("12"));
    EXPECT_EQ(InfoPaneModel::countPages(dir.filePath(QStringLiteral("none.pdf"))), std::nullopt);

    // The TIFF part needs an external tool and is left out where that is not installed. Three
    // one-colour images written to one file give three pages.
    const QString convert = test::findTool(QStringLiteral("convert"));
    if (!convert.isEmpty()) {
        const QString tiff = dir.filePath(QStringLiteral("three.tif"));
        QProcess::execute(convert,
            { QStringLiteral("xc:red"), QStringLiteral("xc:green"), QStringLiteral("xc:blue"), tiff });
        EXPECT_EQ(InfoPaneModel::countPages(tiff), QStringLiteral("3"));
    }

    // The row's value starts a background count and shows it once it arrives.
    InfoPaneModel::forgetPageCounts();
    ImageAsset document(
        QUuid::createUuid(), pdf, QStringLiteral("pdf"), std::nullopt, std::nullopt, MediaKind::document);
    library.assets.set({ document });
    library.selectedIDs.set({ document.id() });
    // The first ask has no answer yet, but it starts the count that the wait below relies on.
    EXPECT_EQ(InfoPaneModel::pages(document, library), std::nullopt);
    int redraws = 0;
    // Declared after redraws, so it is destroyed before the counter that its callback refers to.
    Subscription watch = library.objectWillChange.add([&redraws] { ++redraws; });
    EXPECT_TRUE(test::waitUntil([&] { return InfoPaneModel::pages(document, library).has_value(); }));
    EXPECT_EQ(InfoPaneModel::pages(document, library), QStringLiteral("12"));
    EXPECT_TRUE(test::waitUntil([&] { return redraws > 0; }));

    // A file read again (moved or replaced) is counted again at once, not
    // after the wait between two asks of the same record.
    ImageAsset reread = document;
    reread.setMetadata(std::nullopt);
    // Id and path stay the same, so the stamp is what tells the two records apart. If it did not
    // change, the next checks would prove nothing about counting again.
    ASSERT_NE(reread.metadataStamp(), document.metadataStamp());
    library.assets.set({ reread });
    EXPECT_EQ(InfoPaneModel::pages(reread, library), std::nullopt);
    EXPECT_TRUE(test::waitUntil([&] { return InfoPaneModel::pages(reread, library).has_value(); }));

    // Past 20 selected items nothing is counted.
    ImageAsset other(
        QUuid::createUuid(), pdf, QStringLiteral("pdf"), std::nullopt, std::nullopt, MediaKind::document);
    // One real id and 20 random ones make 21, one past the limit. Ids that match no catalog item
    // count towards it too.
    ImageLibrary::IDSet many { other.id() };
    for (int i = 0; i < 20; ++i)
        many.insert(QUuid::createUuid());
    library.selectedIDs.set(many);
    EXPECT_EQ(InfoPaneModel::pages(other, library), std::nullopt);
    library.selectedIDs.set({ other.id() });
    // The refusal was not remembered: once the selection is down to one item, the same item is
    // counted.
    EXPECT_TRUE(test::waitUntil([&] { return InfoPaneModel::pages(other, library).has_value(); }));
    // An audio file is never counted.
    const ImageAsset song(
        QUuid::createUuid(), pdf, QStringLiteral("pdf"), std::nullopt, std::nullopt, MediaKind::audio);
    // Path and extension are those of the PDF counted above, so neither can explain the missing
    // count.
    EXPECT_EQ(InfoPaneModel::pages(song, library), std::nullopt);
}

// Counting opens the file: with 20 items selected a count is made, with 21
// none is started at all (not only none shown yet).
TEST_F(InfoPaneNotesTest, PageCountsStartOnlyForAtMostTwentySelectedItems)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("two.pdf"));
    {
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        writer.newPage();
    }
    struct Case {
        int selected;
        bool counted;
    };
    for (const Case c : { Case { 20, true }, Case { 21, false } }) {
        SCOPED_TRACE(c.selected);
        // Both rounds use the same PDF, so a count kept from the first must not carry over into
        // the second.
        InfoPaneModel::forgetPageCounts();
        const ImageAsset document(
            QUuid::createUuid(), pdf, QStringLiteral("pdf"), std::nullopt, std::nullopt, MediaKind::document);
        library.assets.set({ document });
        ImageLibrary::IDSet selection { document.id() };
        while (selection.size() < c.selected)
            selection.insert(QUuid::createUuid());
        library.selectedIDs.set(selection);
        // Read before the ask, because the first ask returns nothing in both rounds. Whether a
        // count ran shows just in this number having grown.
        const quint64 before = InfoPaneModel::pageCountsGeneration();
        EXPECT_EQ(InfoPaneModel::pages(document, library), std::nullopt);
        // Every count started has ended and told its result.
        vt::WorkPool::shared()->waitForDone();
        // Results reach this thread as events, so they are delivered after the pool has finished.
        // Done the other way round, a result posted late would be missed and the 20-item round
        // could fail.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(InfoPaneModel::pageCountsGeneration() > before, c.counted);
    }
}

// Works on a made-up desktop in a temporary directory, so the applications installed on the
// machine do not affect the result.
TEST(OpenInTest, ApplicationsOfTheDesktopForTheFiles)
{
    QTemporaryDir dir;
    const QString apps = dir.filePath(QStringLiteral("applications"));
    QDir().mkpath(apps);
    // A failed ASSERT_TRUE leaves just this lambda, not the test. The file is closed when the
    // lambda returns, so each entry is complete before it is read.
    auto write = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(apps + QStringLiteral("/viewer.desktop"),
        "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer --open "
        "%F\nMimeType=image/jpeg;image/png;\n");
    // The quoted program path contains a space and must come out as one argument, without its
    // quotes.
    write(apps + QStringLiteral("/painter.desktop"),
        "[Desktop Entry]\nType=Application\nName=Painter\nExec=\"/opt/my painter/bin\" "
        "%f\nMimeType=image/jpeg;\n");
    write(apps + QStringLiteral("/anything.desktop"),
        "[Desktop Entry]\nType=Application\nName=Anything\nExec=any "
        "%U\nMimeType=application/octet-stream;\n");
    write(apps + QStringLiteral("/hidden.desktop"),
        "[Desktop Entry]\nType=Application\nName=Hidden\nExec=hid "
        "%F\nNoDisplay=true\nMimeType=image/jpeg;\n");
    // Lies in the directory passed as configDirs, one level above the entries. It names the
    // default by file name, and the result below gives the full path.
    write(dir.filePath(QStringLiteral("mimeapps.list")),
        "[Default Applications]\nimage/jpeg=painter.desktop;\n");
    OpenIn::Places mine;
    mine.applicationDirs = { apps };
    mine.configDirs = { dir.path() };
    OpenIn::forgetCache();

    const QStringList jpegs { QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b b.jpg") };
    const OpenInApps forJpegs = OpenIn::apps(jpegs, mine);
    EXPECT_EQ(forJpegs.defaultApp, apps + QStringLiteral("/painter.desktop"));
    // As the desktop offers them: an entry kept out of menus (NoDisplay) still opens
    // its types, and one for any data is not offered for a photo.
    EXPECT_EQ(forJpegs.others,
        QStringList({ apps + QStringLiteral("/hidden.desktop"), apps + QStringLiteral("/viewer.desktop") }));
    // The lookup stored its answer under the key made from the paths, so it can be read again
    // without searching the directories.
    EXPECT_EQ(OpenIn::cached(*OpenIn::key(jpegs)), forJpegs);
    EXPECT_EQ(OpenIn::name(*forJpegs.defaultApp), QStringLiteral("Painter"));

    const OpenInApps mixed = OpenIn::apps({ QStringLiteral("/p/a.jpg"), QStringLiteral("/p/c.png") }, mine);
    // Painter is the default for JPEG but does not handle PNG, so the pair has no common default.
    // Viewer is the one entry that lists both types.
    EXPECT_FALSE(mixed.defaultApp);
    EXPECT_EQ(mixed.others, QStringList({ apps + QStringLiteral("/viewer.desktop") }));
    EXPECT_TRUE(OpenIn::apps({}, mine).isEmpty());

    // Commands are argument lists: names with spaces stay one argument, and an
    // application that takes one file is started once per file.
    EXPECT_EQ(OpenIn::commands(apps + QStringLiteral("/viewer.desktop"), jpegs),
        QList<QStringList>({ { "viewer", "--open", "/p/a.jpg", "/p/b b.jpg" } }));
    // %f takes a single file, so the same two paths give two commands.
    EXPECT_EQ(OpenIn::commands(apps + QStringLiteral("/painter.desktop"), jpegs),
        QList<QStringList>(
            { { "/opt/my painter/bin", "/p/a.jpg" }, { "/opt/my painter/bin", "/p/b b.jpg" } }));
    // A local file stands for a URL as its path, as gio launch passes it.
    EXPECT_EQ(OpenIn::commands(apps + QStringLiteral("/anything.desktop"), { QStringLiteral("/p/a b.jpg") }),
        QList<QStringList>({ { "any", "/p/a b.jpg" } }));

    // An escaped percent sign and names that look like codes; a code inside
    // a larger argument is refused.
    auto entry = [](const char* exec) {
        DesktopEntry e;
        e.exec = QString::fromUtf8(exec);
        return e;
    };
    // "--%%f" becomes "--%f", and %i vanishes because the entry has no icon. The path is put in as
    // it stands: its own "%F" and "%" are not expanded a second time.
    EXPECT_EQ(OpenIn::commandsFor(entry("tool --%%f %i %f"), { QStringLiteral("/p/%F 100%.jpg") }),
        QList<QStringList>({ { "tool", "--%f", "/p/%F 100%.jpg" } }));
    EXPECT_TRUE(OpenIn::commandsFor(entry("tool --file=%f"), jpegs).isEmpty());
    // Without any file code the paths are added at the end, all in one command.
    EXPECT_EQ(OpenIn::commandsFor(entry("plain --flag"), jpegs),
        QList<QStringList>({ { "plain", "--flag", "/p/a.jpg", "/p/b b.jpg" } }));
    // A command line of blanks holds no program, so the result is no command rather than one made
    // of paths.
    EXPECT_TRUE(OpenIn::commandsFor(entry("  "), jpegs).isEmpty());

    // The cached answers point into the temporary directory, which is deleted when the test ends,
    // so they must not be left for later lookups.
    OpenIn::forgetCache();
}

} // namespace
} // namespace vt
