#include "catalog/CatalogRecord.h"
#include "catalog/CatalogFormat.h"
#include "catalog/CatalogWork.h"
#include "library/FakePictures.h"
#include "library/ImageLibrary.h"
#include "library/PaneSections.h"
#include "list/MetaColumns.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// Written in upper case without braces, the form build gives an id. The thumbnail test also uses
// the text itself as a key, so the case matters there.
const QString kA = QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001");
const QString kB = QStringLiteral("BBBBBBBB-0000-4000-8000-000000000002");

// Sets nothing but id and path, so whatever else a test finds in the result comes from a field it
// set itself or from a default of the read.
CatalogTile tile(const QString& id, const QString& path)
{
    CatalogTile t;
    t.id = id;
    t.path = path;
    return t;
}

// One root and no moved folders. A tile counts as inside the catalog's folders when its path lies
// under this path, which decides whether its pending fields are kept.
CatalogRecord::ResolvedRoots rootsAt(const QString& path)
{
    return { { AccessRoot { QByteArray("bm"), path } }, {}, false };
}

// Reads a catalog that holds tiles and nothing else, with empty tile details, so the repairs in
// the result can come only from the tiles and the roots.
CatalogRecord::Read readTiles(const QList<CatalogTile>& tiles, const CatalogRecord::ResolvedRoots& roots)
{
    CatalogData data;
    data.tiles = tiles;
    return CatalogRecord::pendingOpen(data, roots, TileDetails {});
}

// The first tile to use an id keeps it. The second tile repeats kA and the third has no UUID at
// all, so both get fresh ids, which makes two repairs while all three items stay.
TEST(CatalogRecordTest, RepeatedAndInvalidIdsGetNewIdsAndNoItemIsLost)
{
    const CatalogRecord::Read read
        = readTiles({ tile(kA, "/p/1.jpg"), tile(kA, "/p/2.jpg"), tile("abc", "/p/3.jpg") },
            rootsAt(QStringLiteral("/p")));
    const QList<ImageAsset>& items = read.pending.assets;
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].id(), QUuid::fromString(kA));
    EXPECT_NE(items[1].id(), items[0].id());
    EXPECT_FALSE(items[1].id().isNull());
    EXPECT_FALSE(items[2].id().isNull());
    EXPECT_EQ(items[2].path(), QStringLiteral("/p/3.jpg"));
    EXPECT_EQ(read.mended.size(), 2);
}

// In the first path "." goes, the double slash becomes one and "x/.." cancels out, leaving
// /p/a.jpg. That clean-up is not counted as a repair.
TEST(CatalogRecordTest, PathsMustBeAbsoluteAndAreMadeCanonical)
{
    const CatalogRecord::Read read = readTiles(
        { tile(kA, "/p/./x//../a.jpg"), tile(kB, "relative/b.jpg"), tile("", "") }, rootsAt("/p"));
    // Unlike a bad id, a bad path costs the item: there is no file to point at, so only the first
    // of three tiles is left. The last tile counts twice among the repairs, once for its id and
    // once for its path.
    ASSERT_EQ(read.pending.assets.size(), 1);
    EXPECT_EQ(read.pending.assets[0].path(), QStringLiteral("/p/a.jpg"));
    // Two paths that are not absolute, and the empty id.
    EXPECT_EQ(read.mended.size(), 3);
}

TEST(CatalogRecordTest, PendingFieldsOnlyForPicturesInsideTheCatalogsFolders)
{
    CatalogTile inside = tile(kA, "/p/in.jpg");
    inside.needsEmbed = true;
    // "futureField" is a name the read does not know. It is dropped without a repair, and the two
    // known names beside it are kept.
    inside.pendingEmbedFields = QStringList { "rating", "futureField", "title" };
    CatalogTile outside = tile(kB, "/home/someone/.face.jpg");
    outside.needsEmbed = true;
    outside.pendingEmbedFields = QStringList { "rating" };
    outside.editedRating = 5;
    // Has the flag but no list of fields. The read then takes label and rating as pending,
    // although this tile carries no label.
    CatalogTile older = tile("CCCCCCCC-0000-4000-8000-000000000003", "/p/old.jpg");
    older.needsEmbed = true;
    older.editedRating = 2;
    // Also has the flag without a list, and lies inside the root, but as a video it gets no
    // pending fields. It is not counted as a repair either.
    CatalogTile movie = tile("DDDDDDDD-0000-4000-8000-000000000004", "/p/m.mov");
    movie.needsEmbed = true;
    movie.editedRating = 1;
    // Has a list but not the flag. The list alone is enough to count, so this tile is the second
    // of the "2 items" in the repair line, after the one under /home.
    CatalogTile elsewhere = tile("EEEEEEEE-0000-4000-8000-000000000005", "/srv/other/e.jpg");
    elsewhere.pendingEmbedFields = QStringList { "title" };
    const CatalogRecord::Read read = readTiles({ inside, outside, older, movie, elsewhere }, rootsAt("/p"));
    const auto& pending = read.pending.pendingEmbedFields;
    // The items left without their fields to write are told in one line with their count.
    ASSERT_EQ(read.mended.size(), 1);
    EXPECT_TRUE(read.mended[0].contains(QStringLiteral("2 items"))) << read.mended[0].toStdString();
    EXPECT_TRUE(read.mended[0].contains(QStringLiteral("/home/someone/.face.jpg")));
    // Compared as sets, so the order of the names in the tile does not matter.
    EXPECT_EQ(pending.value(QUuid::fromString(kA)), (MetaFieldSet { MetaField::rating, MetaField::title }));
    EXPECT_FALSE(pending.contains(QUuid::fromString(kB)));
    // The edit itself stays in the catalog.
    EXPECT_EQ(read.pending.editedRatings.value(QUuid::fromString(kB)), 5);
    EXPECT_EQ(
        pending.value(QUuid::fromString(older.id)), (MetaFieldSet { MetaField::label, MetaField::rating }));
    EXPECT_FALSE(pending.contains(QUuid::fromString(movie.id)));
    // The tile names no media kind; the read takes it from the .mov extension.
    EXPECT_EQ(read.pending.assets[3].mediaKind(), MediaKind::video);
}

// The same stored list gives different results by file type: the rating is kept for all four, the
// orientation only for JPEG and PNG. Dropping it from the pending set must not drop the edit,
// which the last check in the loop holds on to.
TEST(CatalogRecordTest, AnOrientationIsPendingOnlyForTheTypesThatTakeOne)
{
    const QStringList stored { "rating", "orientation" };
    const struct {
        const char* path;
        MetaFieldSet pending;
    } cases[] = {
        { "/p/a.jpg", { MetaField::rating, MetaField::orientation } },
        { "/p/b.png", { MetaField::rating, MetaField::orientation } },
        { "/p/c.heic", { MetaField::rating } },
        { "/p/d.webp", { MetaField::rating } },
    };
    // A separate catalog is read for each case, so kA can serve every time without counting as
    // repeated.
    for (const auto& c : cases) {
        CatalogTile t = tile(kA, QString::fromLatin1(c.path));
        t.pendingEmbedFields = stored;
        t.editedRating = 4;
        t.editedOrientation = 6;
        const CatalogRecord::Read read = readTiles({ t }, rootsAt("/p"));
        EXPECT_EQ(read.pending.pendingEmbedFields.value(QUuid::fromString(kA)), c.pending) << c.path;
        // The turn itself stays a catalog edit.
        EXPECT_EQ(read.pending.editedOrientations.value(QUuid::fromString(kA)), 6) << c.path;
    }
}

TEST(CatalogRecordTest, ItemFieldsAndRepairs)
{
    // This tile gathers values the read has to refuse: label 12, orientation 9 and a text field
    // named "future". Each is dropped on its own, and the item and its good fields remain. The
    // upper-case extension is there to be made lower case.
    CatalogTile a = tile(kA, "/old/x/1.JPG");
    a.label = 12;
    a.editedOrientation = 9;
    a.editedFields = QMap<QString, QString> { { "title", "T" }, { "future", "F" } };
    a.sharpenPreview = true;
    a.addStopped = true;
    a.hidden = true;
    // The path has no extension, so the content type has to supply it: "jpeg" becomes both the
    // type and the extension.
    CatalogTile b = tile(kB, "/x/IMG_1");
    b.contentType = QStringLiteral("jpeg");
    b.label = 3;
    b.editedOrientation = 6;
    // The access root is already the new place, while the tile's path still begins with the old
    // one. The moved list joins them, turning /old/x/1.JPG into /new/x/1.JPG.
    CatalogRecord::ResolvedRoots roots = rootsAt("/new");
    roots.moved = { { QStringLiteral("/old"), QStringLiteral("/new") } };
    const CatalogRecord::Read read = readTiles({ a, b }, roots);
    const ImageAsset& first = read.pending.assets[0];
    EXPECT_EQ(first.path(), QStringLiteral("/new/x/1.JPG"));
    EXPECT_EQ(first.fileExtension(), QStringLiteral("jpg"));
    EXPECT_FALSE(first.contentType());
    EXPECT_FALSE(first.label());
    EXPECT_FALSE(read.pending.editedOrientations.contains(first.id()));
    EXPECT_EQ(read.pending.editedTexts.value(MetaField::title).value(first.id()), QStringLiteral("T"));
    // One field, the title, is left; an entry for the unknown name would make this two.
    EXPECT_EQ(read.pending.editedTexts.size(), 1);
    EXPECT_TRUE(read.sharpenOnOpen.contains(first.id()));
    EXPECT_TRUE(read.stoppedOnOpen.contains(first.id()));
    EXPECT_TRUE(read.pending.individuallyHiddenIDs.contains(first.id()));
    const ImageAsset& second = read.pending.assets[1];
    EXPECT_EQ(second.fileExtension(), QStringLiteral("jpeg"));
    EXPECT_EQ(second.contentType(), QStringLiteral("jpeg"));
    EXPECT_EQ(second.label(), LabelColor::blue);
    EXPECT_EQ(read.pending.editedOrientations.value(second.id()), 6);
    // Rebasing goes by whole folder names. The moved folder itself is rebased, but /oldies/a.jpg
    // stays as it is, although its text begins with /old.
    EXPECT_EQ(CatalogRecord::rebased("/old", roots.moved), QStringLiteral("/new"));
    EXPECT_EQ(CatalogRecord::rebased("/oldies/a.jpg", roots.moved), QStringLiteral("/oldies/a.jpg"));
}

// Unknown names and unset fields fall back one by one instead of failing the open. An unknown sort
// key means no sort, an unknown view means thumbnails, and an empty column list means the default
// columns.
TEST(CatalogRecordTest, RootDefaultsOfACatalogThatStoresLittle)
{
    CatalogData data;
    data.sortFieldRaw = QStringLiteral("noSuchKey");
    data.viewModeRaw = QStringLiteral("noSuchView");
    data.listColumns = QList<ListColumnSpec> {};
    // Of these three values only 3 is a label class; 99 and -1 are dropped and the rest of the
    // list is kept.
    data.hiddenLabelClasses = QList<qint64> { 3, 99, -1 };
    data.unreadAlertOffAt = 1.0e9;
    const PendingOpen pending = CatalogRecord::pendingOpen(data, {}, TileDetails {}).pending;
    EXPECT_FALSE(pending.sortField);
    EXPECT_EQ(pending.viewMode, ViewMode::thumbnails);
    EXPECT_EQ(pending.listColumns, MetaColumns::defaultColumns());
    EXPECT_EQ(pending.infoPaneWidth, 280.0);
    EXPECT_EQ(pending.infoPaneTabOffset, 10.0);
    EXPECT_EQ(pending.thumbnailSize, 286.0);
    EXPECT_EQ(pending.infoPaneExpandedSections, PaneSections::allSectionTitles());
    EXPECT_EQ(pending.hiddenLabelClasses, QSet<int> { 3 });
    EXPECT_EQ(pending.unreadAlertOffAt, 1.0e9);
    EXPECT_TRUE(pending.assets.isEmpty());
}

// Each call makes a new random id, so a test has to keep the item it gets in order to look up its
// edits or tile later.
ImageAsset item(const QString& path, MediaKind kind = MediaKind::image)
{
    return ImageAsset(
        QUuid::createUuid(), path, ImageAsset::extensionOf(path), std::nullopt, std::nullopt, kind);
}

// An empty library still writes its tiles, access roots and hidden label classes as empty lists,
// which differ from values left out. The skipped files are left out when there are none, and so
// are the window and the catalog id when none is given.
TEST(CatalogRecordTest, RecordOfAnEmptyLibrary)
{
    ImageLibrary library;
    const CatalogData data = CatalogRecord::build(library, std::nullopt, std::nullopt);
    EXPECT_EQ(data.tiles, QList<CatalogTile> {});
    EXPECT_EQ(data.accessRoots, QList<CatalogAccessRoot> {});
    EXPECT_FALSE(data.windowFrame);
    EXPECT_FALSE(data.windowDisplayUUID);
    EXPECT_FALSE(data.catalogID);
    EXPECT_FALSE(data.skippedFiles);
    EXPECT_EQ(data.hiddenLabelClasses, QList<qint64> {});
    EXPECT_EQ(data.schemaVersion, 10);
    EXPECT_FALSE(data.formatVersion);

    // The rectangle is stored as x, y, width and height, so 1, 2, 3, 4 come back in that order.
    // With no display known, neither its id nor its frame is written.
    CatalogRecord::WindowPlace place { QRectF(1, 2, 3, 4), std::nullopt };
    const CatalogData placed = CatalogRecord::build(library, QStringLiteral("ID"), place);
    EXPECT_EQ(placed.windowFrame, (QList<double> { 1, 2, 3, 4 }));
    EXPECT_FALSE(placed.windowDisplayUUID);
    EXPECT_FALSE(placed.windowDisplayFrame);
    place.display
        = WindowGeometry::Display { QStringLiteral("D"), QStringLiteral("name"), QRectF(0, 0, 9, 8) };
    const CatalogData withDisplay = CatalogRecord::build(library, QStringLiteral("ID"), place);
    EXPECT_EQ(withDisplay.windowDisplayUUID, QStringLiteral("D"));
    EXPECT_EQ(withDisplay.windowDisplayFrame, (QList<double> { 0, 0, 9, 8 }));
}

TEST(CatalogRecordTest, RecordOfItemsAndTheirEdits)
{
    ImageLibrary library;
    ImageAsset photo = item(QStringLiteral("/p/a.jpg"));
    // Has to come before the items are set below, since the library gets a copy of the item. Grey
    // is written as number 9.
    photo.setLabel(LabelColor::grey);
    const ImageAsset movie = item(QStringLiteral("/p/b.mov"), MediaKind::video);
    const ImageAsset model = item(QStringLiteral("/p/c.obj"), MediaKind::model3D);
    library.assets.set({ photo, movie, model });
    // The movie has an entry with an empty set. Build treats it like no entry at all and writes
    // neither the flag nor a list for it.
    library.pendingEmbedFields.set(
        { { photo.id(), { MetaField::title, MetaField::label } }, { movie.id(), {} } });
    library.individuallyHiddenIDs.set({ movie.id() });
    library.editedTextFields.set({ { MetaField::title, { { photo.id(), QStringLiteral("T") } } } });
    library.editedListFields.set({ { MetaField::keywords, { { movie.id(), QStringList { "k" } } } } });
    // Sections and label classes are given out of order on purpose. Build sorts them, as it does
    // the pending field names, so a set with the same contents gives the same record each time.
    library.infoPaneExpandedSections.set({ "b", "a", "c" });
    library.hiddenLabelClasses.set({ 9, 0, 4 });
    library.stoppedIDs = { model.id() };
    // A provisional thumbnail is what the tile stores as sharpenPreview, and a stopped item is
    // what it stores as addStopped.
    library.thumbnailStore.provisionalIDs = { photo.id() };

    const CatalogData data = CatalogRecord::build(library, std::nullopt, std::nullopt);
    ASSERT_EQ(data.tiles->size(), 3);
    const CatalogTile& a = data.tiles->at(0);
    EXPECT_EQ(a.id, photo.id().toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(a.label, 9);
    EXPECT_EQ(a.needsEmbed, true);
    EXPECT_EQ(a.pendingEmbedFields, (QStringList { "label", "title" }));
    EXPECT_EQ(a.editedFields->value("title"), QStringLiteral("T"));
    EXPECT_EQ(a.sharpenPreview, true);
    EXPECT_FALSE(a.mediaKind);
    const CatalogTile& b = data.tiles->at(1);
    EXPECT_FALSE(b.needsEmbed);
    EXPECT_FALSE(b.pendingEmbedFields);
    EXPECT_EQ(b.hidden, true);
    EXPECT_EQ(b.mediaKind, QStringLiteral("video"));
    EXPECT_EQ(b.editedListFields->value("keywords"), QStringList { "k" });
    const CatalogTile& c = data.tiles->at(2);
    // Only the video's kind is written here. The 3D model's tile leaves it out, just as the
    // image's does.
    EXPECT_FALSE(c.mediaKind);
    EXPECT_EQ(c.addStopped, true);
    EXPECT_FALSE(c.hidden);
    EXPECT_EQ(data.infoPaneExpandedSections, (QStringList { "a", "b", "c" }));
    EXPECT_EQ(data.hiddenLabelClasses, (QList<qint64> { 0, 4, 9 }));
}

// A save makes its items while it writes: they are the library's as the save
// began, whatever the library has changed since.
TEST(CatalogRecordTest, TheItemsOfASaveAreTheLibrarysAsTheSaveBegan)
{
    ImageLibrary library;
    ImageAsset photo = item(QStringLiteral("/p/a.jpg"));
    const ImageAsset movie = item(QStringLiteral("/p/b.mov"), MediaKind::video);
    library.assets.set({ photo, movie });
    library.pendingEmbedFields.set({ { photo.id(), { MetaField::rating } } });
    library.editedRatings.set({ { photo.id(), 3 } });
    library.editedCaptions.set({ { movie.id(), QStringLiteral("dusk") } });
    library.editedTextFields.set({ { MetaField::title, { { photo.id(), QStringLiteral("T") } } } });
    library.editedListFields.set({ { MetaField::keywords, { { movie.id(), QStringList { "k" } } } } });
    ShownPlace oslo;
    oslo.city = QStringLiteral("Oslo");
    library.editedLocationShown.set({ { photo.id(), { oslo } } });
    library.editedOrientations.set({ { movie.id(), 6 } });
    library.thumbnailStore.provisionalIDs = { photo.id() };
    const CatalogData began = CatalogRecord::build(library, std::nullopt, std::nullopt);
    // Must be taken before the changes below, since this call fixes which state the tiles show.
    const CatalogTileSource tiles = CatalogRecord::tiles(library);

    // From here on, the values the tiles are made from are replaced, emptied or moved to the other
    // item. A source that read any of them from the live library would no longer match the first
    // record.
    photo.setLabel(LabelColor::red);
    library.assets.set({ photo, movie, item(QStringLiteral("/p/c.jpg")) });
    library.pendingEmbedFields.set({ { movie.id(), { MetaField::caption } } });
    library.individuallyHiddenIDs.set({ photo.id() });
    library.editedRatings.set({ { photo.id(), 5 }, { movie.id(), 1 } });
    library.editedCaptions.set({});
    library.editedTextFields.set({});
    library.editedListFields.set({ { MetaField::keywords, { { photo.id(), QStringList { "j" } } } } });
    library.editedLocationShown.set({});
    library.editedOrientations.set({ { photo.id(), 3 } });
    library.thumbnailStore.provisionalIDs = { movie.id() };
    library.stoppedIDs = { photo.id() };

    // Still two, though the library now holds three items.
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_EQ(tiles.list(), *began.tiles);
    EXPECT_EQ(tiles.at(0).editedRating, 3);
    EXPECT_FALSE(tiles.at(0).label);
    // A new record does show the changes, which proves that they reached the library and that the
    // match above is no accident.
    const CatalogData now = CatalogRecord::build(library, std::nullopt, std::nullopt);
    EXPECT_EQ(now.tiles->at(0).editedRating, 5);
    EXPECT_EQ(now.tiles->at(0).hidden, true);
    EXPECT_EQ(now.tiles->at(0).addStopped, true);
    EXPECT_EQ(now.tiles->at(1).pendingEmbedFields, QStringList { "caption" });
}

// Records what the library holds whenever one of the opening's passes runs.
struct PassLog {
    QStringList calls;
    // This value and the three flags below start as the opposite of what the test expects, so a
    // pass that did not run cannot look like one that ran at the right time.
    int itemsAtWarm = -1;
    bool sortAtWarm = false;
    bool editsAtWarm = true;
    bool filterAtLastPass = true;
};

// The test framework makes a new fixture for each test, so every log starts empty.
class CatalogApplyTest : public ::testing::Test {
protected:
    // The opening's passes, each logged instead of run.
    CatalogRecord::OpeningPasses loggedPasses()
    {
        CatalogRecord::OpeningPasses passes;
        // Makes a logging function for a given name. The name is kept as a bare pointer, which
        // holds because the callers pass string literals.
        auto note = [this](const char* name) { return [this, name](ImageLibrary&) { log.calls << name; }; };
        passes.upgradeCaptureDates = note("captureDates");
        passes.keepUTCVideoDatesInUTC = note("utcVideo");
        passes.rereadOldDJIGPSStatus = note("dji");
        passes.fillLocationZones = note("zones");
        passes.fillVideoDetailsFromStore = note("videoDetails");
        passes.readPendingDetails = note("details");
        passes.readPendingAudioInfo = note("audio");
        // Needs its own function because it also notes whether the label filter is set already.
        // The filter has to come later than this pass.
        passes.readVideoMakes = [this](ImageLibrary& library) {
            log.calls << "videoMakes";
            log.filterAtLastPass = !library.hiddenLabelClasses.get().isEmpty();
        };
        passes.checkAllFilesAlways = [this](ImageLibrary& library) {
            log.calls << "missing";
            // Checked while apply runs. A test using these passes therefore needs at least one
            // edited rating in its catalog, or this check fails.
            EXPECT_FALSE(library.editedRatings.get().isEmpty());
        };
        return passes;
    }

    // The library's whole-catalog picture pass and the roots it follows are
    // logged here instead of run.
    void logWarm(ImageLibrary& library)
    {
        m_pictures.onWarmAll = [this, &library] {
            log.calls << "warm";
            log.itemsAtWarm = int(library.assets.get().size());
            log.sortAtWarm = library.sortField.get().has_value();
            log.editsAtWarm = !library.editedRatings.get().isEmpty();
        };
        library.setPictures(&m_pictures);
        QObject::connect(&library, &ImageLibrary::movedRootsToFollow, [this](const QList<AccessRoot>& roots) {
            log.calls << QStringLiteral("follow %1").arg(roots.size());
        });
    }

    PassLog log;

private:
    // The library is given only a pointer to this. As a member of the fixture it outlives the
    // libraries, which are locals of the test body.
    test::FakePictures m_pictures;
};

TEST_F(CatalogApplyTest, AppliesInTheOrderOfOpening)
{
    CatalogTile a = tile(kA, "/p/a.jpg");
    // Gives the edit checks something to find: the ratings must still be empty at the warm pass
    // and filled by the missing-file pass.
    a.editedRating = 3;
    a.sharpenPreview = true;
    a.label = 1;
    CatalogTile b = tile(kB, "/p/b.jpg");
    // This tile asks for sharpening too, but no thumbnail is handed over for it below. Only the
    // first tile is expected to end up provisional.
    b.sharpenPreview = true;
    CatalogData data;
    data.tiles = QList<CatalogTile> { a, b };
    data.sortFieldRaw = QStringLiteral("name");
    data.sortAscending = false;
    // A negative offset is brought up to 0 on the way into the library.
    data.infoPaneTabOffset = -5;
    data.hiddenLabelClasses = QList<qint64> { 1 };
    UnfinishedAdd older;
    older.sources = { { QStringLiteral("/in"), {}, true, {} } };
    older.started = PlistDate { 100 };
    data.unfinishedAdd = older;
    CatalogRecord::Read read = CatalogRecord::pendingOpen(data, rootsAt("/p"), TileDetails {});

    ImageLibrary library;
    CatalogWork work(library);
    logWarm(library);
    // Leftovers of an earlier state, with ids the catalog does not contain. Apply has to clear
    // both the selection and its anchor.
    library.selectedIDs.set({ QUuid::createUuid() });
    library.anchorID.set(QUuid::createUuid());
    CatalogRecord::Applying extras;
    // A thumbnail is keyed by the item's id in upper case followed by ".jpg".
    extras.thumbnails = QHash<QString, QByteArray> { { kA + ".jpg", QByteArray("pic") } };
    extras.sharpenOnOpen = read.sharpenOnOpen;
    extras.laterRoots = { AccessRoot { QByteArray(), QStringLiteral("/Volumes/Drive") } };
    extras.savedAdd = read.savedAdd;
    // The same add as the one in the catalog, but with an update time of 200, which the catalog's
    // copy lacks. The count of 7 is there to show that it is reset to 0.
    UnfinishedAdd newer = older;
    newer.added = 7;
    newer.updated = PlistDate { 200 };
    extras.localAdd = AddRecordStore::Entry { newer, PlistDate { 200 } };
    extras.passes = loggedPasses();
    CatalogRecord::apply(library, std::move(read.pending), std::move(extras));

    // The whole log is compared at once, so a pass that is missing, runs twice or runs out of turn
    // fails here. The picture pass comes first and the roots to follow come last.
    EXPECT_EQ(log.calls,
        (QStringList { "warm", "captureDates", "utcVideo", "dji", "zones", "videoDetails", "details", "audio",
            "videoMakes", "missing", "follow 1" }));
    // The passes find items and sort in place, edits and filter not yet.
    EXPECT_EQ(log.itemsAtWarm, 2);
    EXPECT_TRUE(log.sortAtWarm);
    EXPECT_FALSE(log.editsAtWarm);
    EXPECT_FALSE(log.filterAtLastPass);

    EXPECT_EQ(library.thumbnailStore.provisionalIDs, QSet<QUuid> { QUuid::fromString(kA) });
    EXPECT_EQ(library.editedRatings.get().value(QUuid::fromString(kA)), 3);
    EXPECT_EQ(library.hiddenLabelClasses.get(), QSet<int> { 1 });
    EXPECT_EQ(library.sortField.get(), SortField::name);
    EXPECT_FALSE(library.sortAscending.get());
    EXPECT_EQ(library.infoPaneTabOffset.get(), 0.0);
    EXPECT_TRUE(library.selectedIDs.get().isEmpty());
    EXPECT_FALSE(library.anchorID.get());
    EXPECT_FALSE(library.undoAction.get());
    EXPECT_FALSE(library.redoAction.get());
    EXPECT_TRUE(library.hasChosenFolder);
    // The newer mirrored copy wins; what is already in is counted anew.
    ASSERT_TRUE(library.unfinishedAdd.get());
    EXPECT_EQ(library.unfinishedAdd.get()->updated, PlistDate { 200 });
    EXPECT_EQ(library.unfinishedAdd.get()->added, 0);
}

// Saves one library, opens the bytes into another and records that one. Whatever the record holds
// must come through unchanged, or the two records differ.
TEST_F(CatalogApplyTest, LibraryRecordSurvivesASaveAndAnOpen)
{
    ImageLibrary first;
    ImageAsset photo = item(QStringLiteral("/p/a.jpg"));
    photo.setLabel(LabelColor::red);
    photo.setFileStamp(FileStamp { 12.5, 40 });
    const ImageAsset movie = item(QStringLiteral("/p/b.mov"), MediaKind::video);
    first.assets.set({ photo, movie });
    // The same bookmark and path as rootsAt gives below. With another root the records would
    // differ, and the photo would lose its pending rating as lying outside the catalog's folders.
    first.setAccessRoots({ AccessRoot { QByteArray("bm"), QStringLiteral("/p") } });
    first.pendingEmbedFields.set({ { photo.id(), { MetaField::rating } } });
    first.editedRatings.set({ { photo.id(), 4 } });
    first.editedCaptions.set({ { movie.id(), QStringLiteral("c") } });
    first.editedOrientations.set({ { photo.id(), 8 } });
    first.viewMode.set(ViewMode::list);
    first.listSize.set(ListSize::large);
    first.skippedFiles.set({ QStringLiteral("x") });
    first.hiddenLabelClasses.set({ 2 });
    // Below a millisecond: kept as the real the catalog stores.
    first.unreadAlertOffAt = 1700000000.123456;
    const CatalogData saved = CatalogRecord::build(first, QStringLiteral("ID"), std::nullopt);

    // Goes through the encoded bytes instead of handing the record over directly, so a value the
    // format cannot keep exactly shows up as a difference.
    const CatalogData read = CatalogFormat::decode(CatalogFormat::open(CatalogFormat::encode(saved)).raw);
    CatalogRecord::Read opened = CatalogRecord::pendingOpen(read, rootsAt("/p"), TileDetails {});
    ImageLibrary second;
    // Called without extras: no thumbnails, no saved add and no passes, so the library holds just
    // what was read.
    CatalogRecord::apply(second, std::move(opened.pending), {});
    CatalogData again = CatalogRecord::build(second, QStringLiteral("ID"), std::nullopt);
    EXPECT_EQ(again.unreadAlertOffAt, 1700000000.123456);
    EXPECT_EQ(again, saved);
}

// Enough items that making tiles and items is split over several threads.
TEST_F(CatalogApplyTest, ManyItemsSurviveASaveAndAnOpenInTheirOrder)
{
    constexpr int count = 20000;
    ImageLibrary first;
    ImageLibrary::Items items;
    PendingOpen::IDMap<int> ratings;
    PendingOpen::IDMap<QString> captions;
    PendingOpen::IDMap<MetaFieldSet> pending;
    QSet<QUuid> hidden;
    // The different divisors spread the edits unevenly, so that items have none, one or several of
    // them. A mix-up between neighbours then changes the record.
    for (int i = 0; i < count; ++i) {
        ImageAsset asset = i % 7 == 0
            ? item(QStringLiteral("/p/%1/movie%2.mov").arg(i % 13).arg(i), MediaKind::video)
            : item(QStringLiteral("/p/%1/photo%2.jpg").arg(i % 13).arg(i));
        if (i % 3 == 0)
            asset.setLabel(LabelColors::allCases[i % 9]);
        asset.setFileStamp(FileStamp { double(i) + 0.5, i });
        if (i % 10 == 0)
            ratings.insert(asset.id(), i % 6);
        if (i % 11 == 0)
            captions.insert(asset.id(), QStringLiteral("caption %1").arg(i));
        // Pending fields go to pictures only: item 17 gets them, while item 119, a multiple of 7
        // and so a video, does not.
        if (i % 17 == 0 && i % 7 != 0)
            pending.insert(asset.id(), { MetaField::rating });
        if (i % 19 == 0)
            hidden.insert(asset.id());
        items.append(asset);
    }
    first.assets.set(items);
    first.setAccessRoots({ AccessRoot { QByteArray("bm"), QStringLiteral("/p") } });
    first.editedRatings.set(ratings);
    first.editedCaptions.set(captions);
    first.pendingEmbedFields.set(pending);
    first.individuallyHiddenIDs.set(hidden);
    const CatalogData saved = CatalogRecord::build(first, QStringLiteral("ID"), std::nullopt);
    ASSERT_EQ(saved.tiles->size(), count);
    for (int i : { 0, 4095, 4096, 9999, count - 1 })
        EXPECT_EQ(QUuid::fromString(saved.tiles->at(i).id), items.at(i).id()) << i;

    const CatalogData read = CatalogFormat::decode(CatalogFormat::open(CatalogFormat::encode(saved)).raw);
    CatalogRecord::Read opened = CatalogRecord::pendingOpen(read, rootsAt("/p"), TileDetails {});
    // Nothing in this record should need repair; a line here would mean that the save wrote
    // something the read refuses.
    EXPECT_TRUE(opened.mended.isEmpty());
    ASSERT_EQ(opened.pending.assets.size(), count);
    // Stops at the first wrong item, where a softer check could report thousands once the order
    // has slipped.
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(opened.pending.assets.at(i).id(), items.at(i).id()) << i;
    // Must be asked before apply, which takes the pending state over.
    ASSERT_TRUE(opened.pending.positions.valid());
    ImageLibrary second;
    CatalogRecord::apply(second, std::move(opened.pending), {});
    // The index of the items came with them, made while reading: the main
    // thread makes none.
    const PositionIndex& index = second.positionIndex();
    for (int i : { 0, 9999, count - 1 })
        EXPECT_EQ(index.knownPositionOf(second.assets.get(), items.at(i).id()), i) << i;
    EXPECT_EQ(index.builds(), 1);
    // Looking for an id that no item has gives no position and must not make the index anew, as
    // the unchanged count below shows.
    EXPECT_EQ(second.positionOf(QUuid::createUuid()), std::nullopt);
    EXPECT_EQ(index.builds(), 1);
    // Compares the full records, which covers the labels, stamps, ratings, captions, pending
    // fields and hidden items that are not checked one by one.
    EXPECT_EQ(CatalogRecord::build(second, QStringLiteral("ID"), std::nullopt), saved);
}

// Repairs are told in the order of the tiles, wherever the tiles fall among the threads.
TEST(CatalogRecordTest, RepairsOfManyTilesKeepTheirOrder)
{
    QList<CatalogTile> tiles;
    QStringList expected;
    const QString repeated = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The expected lines are added as i grows, so they stand in tile order: 5000, 8000, 11999.
    // Tile 10 adds none, because the first user of an id keeps it and only the later one is
    // repaired.
    for (int i = 0; i < 12000; ++i) {
        const QString path = QStringLiteral("/p/%1.jpg").arg(i);
        if (i == 10 || i == 11999) {
            tiles.append(tile(repeated, path));
            if (i == 11999)
                expected << QStringLiteral("item “%1” at “%2” given a new id: repeated").arg(repeated, path);
        } else if (i == 5000) {
            tiles.append(tile(QStringLiteral("not an id"), path));
            expected << QStringLiteral("item “not an id” at “%1” given a new id: not a UUID").arg(path);
        } else if (i == 8000) {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            tiles.append(tile(id, QStringLiteral("relative.jpg")));
            expected << QStringLiteral("item %1 left out: its path “relative.jpg” is not absolute").arg(id);
        } else {
            tiles.append(tile(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), path));
        }
    }
    const CatalogRecord::Read read = readTiles(tiles, rootsAt(QStringLiteral("/p")));
    // Compares the full text of each line, so a change to the wording of a repair has to be made
    // here too.
    EXPECT_EQ(read.mended, expected);
    ASSERT_EQ(read.pending.assets.size(), 11999);
    EXPECT_EQ(read.pending.assets.at(10).id(), QUuid::fromString(repeated));
    EXPECT_NE(read.pending.assets.last().id(), QUuid::fromString(repeated));
    EXPECT_EQ(read.pending.assets.last().path(), QStringLiteral("/p/11999.jpg"));
    EXPECT_EQ(read.pending.assets.at(5000).path(), QStringLiteral("/p/5000.jpg"));
    // Tile 8000 was left out, so each later item moves down by one and tile 8001 takes its place.
    // The last item is tile 11999 at position 11998.
    EXPECT_EQ(read.pending.assets.at(8000).path(), QStringLiteral("/p/8001.jpg"));
}

// Items made on several threads are read again in order only when their tile
// adds something besides the item; every edit and repair still reaches its item.
TEST(CatalogRecordTest, OnlyTilesWithMoreThanTheirItemAreReadAgainInOrder)
{
    QList<CatalogTile> tiles;
    const int count = 40000;
    // Keeps the ids as first given. The tiles are changed below, and the checks need to know whose
    // id was repeated.
    QStringList ids;
    for (int i = 0; i < count; ++i) {
        ids << QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        tiles.append(tile(ids.last(), QStringLiteral("/p/%1.jpg").arg(i)));
    }
    // Each id repeated far from its first tile, one of them by a tile with an edit.
    for (int i = 0; i < 8; ++i)
        tiles[count - 1 - i * 997].id = ids.at(i * 3001);
    // This tile is also a repeat, so its rating must go to the new id and not to tile 0, whose id
    // it had.
    tiles[count - 1].editedRating = 4;
    tiles[123].editedRating = 2;
    tiles[20001].hidden = true;
    tiles[30002].editedCaption = QStringLiteral("a caption");
    tiles[30003].pendingEmbedFields = QStringList { QStringLiteral("rating") };
    // Without an extension the type has to come from the stored content type, which makes this one
    // of the tiles with more than their item.
    tiles[30004].path = QStringLiteral("/p/no-extension");
    tiles[30004].contentType = QStringLiteral("public.jpeg");
    tiles[30005].id = QStringLiteral("not an id");
    // The five are tiles 123, 20001, 30002, 30003 and 30004. Tile 39999 has an edit as well but is
    // already among the eight repeats, so the sum is 14.
    const int readAgain = 8 + 5 + 1; // the repeats (one with an edit), the tiles with more, the bad id

    const CatalogRecord::Read read = readTiles(tiles, rootsAt(QStringLiteral("/p")));
    EXPECT_EQ(read.tilesInOrder, readAgain);
    const QList<ImageAsset>& items = read.pending.assets;
    ASSERT_EQ(items.size(), count);
    QSet<QUuid> distinct;
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(items.at(i).path(), tiles.at(i).path) << i;
        distinct.insert(items.at(i).id());
    }
    // Shows that the new ids clash neither with each other nor with those already in use.
    EXPECT_EQ(distinct.size(), count);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(items.at(i * 3001).id(), QUuid::fromString(ids.at(i * 3001))) << i;
        EXPECT_NE(items.at(count - 1 - i * 997).id(), QUuid::fromString(ids.at(i * 3001))) << i;
    }
    // Eight repeats and one id that is not a UUID. The edits and the stored content type are no
    // repairs.
    EXPECT_EQ(read.mended.size(), 9);
    const PendingOpen& pending = read.pending;
    EXPECT_EQ(pending.editedRatings.value(items.last().id()), 4);
    EXPECT_EQ(pending.editedRatings.value(items.at(123).id()), 2);
    // Exactly two, so the rating of the last tile was not also given to tile 0, whose id it
    // repeated.
    EXPECT_EQ(pending.editedRatings.size(), 2);
    EXPECT_EQ(pending.individuallyHiddenIDs, QSet<QUuid> { items.at(20001).id() });
    EXPECT_EQ(pending.editedCaptions.value(items.at(30002).id()), QStringLiteral("a caption"));
    EXPECT_EQ(pending.pendingEmbedFields.value(items.at(30003).id()), MetaFieldSet { MetaField::rating });
    EXPECT_EQ(items.at(30004).contentType(), std::optional<QString>(QStringLiteral("public.jpeg")));
    EXPECT_FALSE(items.at(30005).id().isNull());
}

} // namespace
} // namespace vt
