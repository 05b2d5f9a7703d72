#include "catalog/CatalogSaveModel.h"
#include "library/ExtendedMetadata.h"

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::CatalogSaveModel;

namespace {

const QString kID = QStringLiteral("0F9A2C1E-3B4D-4E5F-8A6B-7C8D9E0F1A2B");
const QUuid kUuid = QUuid::fromString(kID);

AssetMetadata fileSays(const std::function<void(ExtendedMetadata&)>& fill)
{
    ExtendedMetadata ext;
    fill(ext);
    AssetMetadata meta;
    meta.extendedMetadata = ext;
    return meta;
}

CatalogTile tile(const QString& id = kID)
{
    CatalogTile t;
    t.id = id;
    t.path = QStringLiteral("/p/") + id + QStringLiteral(".jpg");
    return t;
}

CatalogData data(QList<CatalogTile> tiles)
{
    CatalogData d;
    d.tiles = std::move(tiles);
    return d;
}

// One item, nothing saved for it, its file saying what `fill` puts in.
bool changed(const TileContent& now, const std::function<void(ExtendedMetadata&)>& fill,
    const Baseline& saved = baseline(data({ tile() })))
{
    QHash<QUuid, Current> current;
    current.insert(kUuid, Current { now, fileSays(fill) });
    return hasRealChanges(current, saved);
}

TEST(CatalogSaveModelTest, BaselineOrderAnnotatedAndSavedMeta)
{
    EXPECT_TRUE(baseline(CatalogData()).order.isEmpty());
    EXPECT_TRUE(baseline(std::nullopt).order.isEmpty());

    CatalogTile labelled = tile();
    labelled.label = 2;
    labelled.metadata = fileSays([](ExtendedMetadata& e) { e.setRating(1); });
    CatalogTile bad = tile(QStringLiteral("abc"));
    CatalogTile plain = tile(QStringLiteral("11111111-2222-3333-4444-555555555555"));
    plain.metadata = AssetMetadata();
    const Baseline b = baseline(data({ labelled, bad, plain }));
    ASSERT_EQ(b.order.size(), 3);
    EXPECT_EQ(b.order[0], kUuid);
    EXPECT_EQ(b.order[1], std::nullopt);
    EXPECT_EQ(b.annotatedIDs, QSet<QUuid> { kUuid });
    EXPECT_EQ(b.savedMeta.keys(), QList<QUuid> { kUuid });
    ASSERT_EQ(b.places.size(), 3);
    EXPECT_EQ(b.places[0], placeHash(labelled.path, labelled.identity));
    EXPECT_EQ(b.places[2], placeHash(plain.path, plain.identity));
}

// Enough tiles that they are read on several threads: the order stays, and of
// a repeated id the last tile's annotations count, as they did one by one.
TEST(CatalogSaveModelTest, ABaselineOfManyTilesKeepsTheirOrderAndTheLastOfARepeatedId)
{
    QList<CatalogTile> tiles;
    for (int i = 0; i < 12000; ++i) {
        CatalogTile t = tile(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        if (i % 5 == 0)
            t.editedRating = i % 6;
        tiles.append(t);
    }
    tiles[100] = tile();
    tiles[100].label = 1;
    tiles[100].metadata = fileSays([](ExtendedMetadata& e) { e.setRating(4); });
    tiles[11000] = tile();
    tiles[11000].label = 3;
    const Baseline b = baseline(data(tiles));
    ASSERT_EQ(b.order.size(), tiles.size());
    ASSERT_EQ(b.places.size(), tiles.size());
    qsizetype annotated = 0;
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        ASSERT_EQ(b.order[i], QUuid::fromString(tiles[i].id)) << i;
        ASSERT_EQ(b.places[i], placeHash(tiles[i].path, tiles[i].identity)) << i;
        if (i != 100 && i != 11000 && tiles[i].editedRating) {
            ++annotated;
            ASSERT_EQ(b.annotated.value(*b.order[i]).rating, tiles[i].editedRating) << i;
        }
    }
    EXPECT_EQ(b.annotatedIDs.size(), annotated + 1);
    EXPECT_EQ(b.annotated.value(kUuid).label, 3);
    // The metadata saved with the earlier tile stays: the later one has none.
    ASSERT_TRUE(b.savedMeta.contains(kUuid));
    EXPECT_EQ(b.savedMeta.value(kUuid).extendedMetadata->rating(), 4);
}

TEST(CatalogSaveModelTest, EditsEqualToTheFileAreNoChange)
{
    struct Case {
        const char* name;
        std::function<void(TileContent&)> edit;
        std::function<void(ExtendedMetadata&)> file;
        bool real;
    };
    const QString nfc = QStringLiteral("Caf\u00e9");
    const QString nfd = QStringLiteral("Cafe\u0301");
    const std::vector<Case> cases {
        { "rating equal to the file", [](TileContent& c) { c.rating = 3; },
            [](ExtendedMetadata& e) { e.setRating(3); }, false },
        { "rating unlike the file", [](TileContent& c) { c.rating = 4; },
            [](ExtendedMetadata& e) { e.setRating(3); }, true },
        { "caption equal", [](TileContent& c) { c.caption = QStringLiteral("Hi"); },
            [](ExtendedMetadata& e) { e.setCaption(QStringLiteral("Hi")); }, false },
        { "caption NFD against the file's NFC", [nfd](TileContent& c) { c.caption = nfd; },
            [nfc](ExtendedMetadata& e) { e.setCaption(nfc); }, false },
        { "title NFC against the file's NFD",
            [nfc](TileContent& c) { c.fields.insert(QStringLiteral("title"), nfc); },
            [nfd](ExtendedMetadata& e) { e.setTitle(nfd); }, false },
        { "keywords NFD against NFC",
            [nfd](TileContent& c) { c.lists.insert(QStringLiteral("keywords"), { nfd }); },
            [nfc](ExtendedMetadata& e) { e.setKeywords({ nfc }); }, false },
        { "keywords same order",
            [](TileContent& c) {
                c.lists.insert(QStringLiteral("keywords"), { QStringLiteral("a"), QStringLiteral("b") });
            },
            [](ExtendedMetadata& e) {
                e.setKeywords({ QStringLiteral("a"), QStringLiteral("b") });
            },
            false },
        { "keywords other order",
            [](TileContent& c) {
                c.lists.insert(QStringLiteral("keywords"), { QStringLiteral("b"), QStringLiteral("a") });
            },
            [](ExtendedMetadata& e) {
                e.setKeywords({ QStringLiteral("a"), QStringLiteral("b") });
            },
            true },
        { "orientation 1 on a file without one", [](TileContent& c) { c.orientation = 1; },
            [](ExtendedMetadata&) {}, false },
        { "orientation 6", [](TileContent& c) { c.orientation = 6; }, [](ExtendedMetadata&) {}, true },
        { "places differing only in origin",
            [](TileContent& c) {
                c.places = QList<ShownPlace> { ShownPlace { QStringLiteral("Oslo"), {}, {}, {}, {}, {} } };
            },
            [](ExtendedMetadata& e) {
                e.setLocationShown(
                    QList<ShownPlace> { ShownPlace { QStringLiteral("Oslo"), {}, {}, {}, {}, 0 } });
            },
            false },
        { "a place the file lacks",
            [](TileContent& c) {
                c.places = QList<ShownPlace> { ShownPlace { QStringLiteral("Oslo"), {}, {}, {}, {}, {} } };
            },
            [](ExtendedMetadata&) {}, true },
        { "a label", [](TileContent& c) { c.label = 1; }, [](ExtendedMetadata&) {}, true },
    };
    for (const Case& c : cases) {
        TileContent now;
        c.edit(now);
        EXPECT_EQ(changed(now, c.file), c.real) << c.name;
    }
}

TEST(CatalogSaveModelTest, SavedEditThatTheFileNowHoldsClearedIsUnchanged)
{
    CatalogTile saved = tile();
    saved.editedRating = 5;
    saved.metadata = fileSays([](ExtendedMetadata& e) { e.setRating(2); });
    const Baseline b = baseline(data({ saved }));
    // Written into the file since: the file says 5 and the edit is gone.
    EXPECT_FALSE(changed(
        TileContent(), [](ExtendedMetadata& e) { e.setRating(5); }, b));
    // Cleared while the file still says 2: the saved 5 differed from the file.
    EXPECT_TRUE(changed(
        TileContent(), [](ExtendedMetadata& e) { e.setRating(2); }, b));
    // A removed item whose saved edit differed from its file is a change.
    EXPECT_TRUE(hasRealChanges({}, b));
}

TEST(CatalogSaveModelTest, QuietMergeKeepsSavedItemsAndEditsTakesFileFactsAndSettings)
{
    CatalogTile saved = tile();
    saved.editedCaption = QStringLiteral("saved caption");
    saved.fileStamp = FileStamp { 1.0, 10 };
    CatalogData lastSaved = data({ saved });
    lastSaved.catalogID = QStringLiteral("SAVED-ID");
    lastSaved.thumbnailSize = 100;

    CatalogTile now = saved;
    now.editedCaption = QStringLiteral("changed caption");
    now.fileStamp = FileStamp { 2.5, 20 };
    now.metadata = fileSays([](ExtendedMetadata& e) { e.setTitle(QStringLiteral("read")); });
    CatalogData current = data({ now, tile(QStringLiteral("11111111-2222-3333-4444-555555555555")) });
    current.catalogID = QStringLiteral("OTHER-ID");
    current.thumbnailSize = 300;

    const CatalogData merged = quietMerge(lastSaved, current, {});
    ASSERT_EQ(merged.tiles->size(), 1);
    EXPECT_EQ(merged.tiles->first().editedCaption, QStringLiteral("saved caption"));
    EXPECT_EQ(merged.tiles->first().fileStamp, (FileStamp { 2.5, 20 }));
    EXPECT_EQ(merged.tiles->first().metadata, now.metadata);
    EXPECT_EQ(merged.catalogID, QStringLiteral("SAVED-ID"));
    EXPECT_EQ(merged.thumbnailSize, 300);
}

TEST(CatalogSaveModelTest, QuietMergePendingFieldsAndEmbeddedAnnotations)
{
    CatalogTile saved = tile();
    saved.editedCaption = QStringLiteral("old");
    saved.editedFields = QMap<QString, QString> { { QStringLiteral("title"), QStringLiteral("T") } };
    saved.pendingEmbedFields = QStringList { QStringLiteral("caption"), QStringLiteral("title") };
    saved.needsEmbed = true;

    CatalogTile now = tile();
    now.pendingEmbedFields = QStringList { QStringLiteral("title") };
    now.editedFields = QMap<QString, QString> { { QStringLiteral("title"), QStringLiteral("T2") } };
    now.editedRating = 4;

    const CatalogData merged = quietMerge(data({ saved }), data({ now }), { kID });
    const CatalogTile& out = merged.tiles->first();
    // The caption was written into the file: it drops out and the current (none) is taken.
    EXPECT_EQ(out.pendingEmbedFields, QStringList { QStringLiteral("title") });
    EXPECT_EQ(out.needsEmbed, true);
    EXPECT_EQ(out.editedCaption, std::nullopt);
    // The title still waits: the saved edit stays. The rating is not waiting: taken over.
    EXPECT_EQ(out.editedFields->value(QStringLiteral("title")), QStringLiteral("T"));
    EXPECT_EQ(out.editedRating, 4);
}

} // namespace
