/*
 * Pins down when a catalog counts as changed and what a quiet save may write. A baseline condenses
 * the tiles last saved; hasRealChanges() holds the current content and the files' metadata against
 * it. quietMerge() joins the saved and the current record, keeping saved edits while following
 * facts about the files and view settings. quietMergeFromBaseline() has to reach the same record
 * from the baseline and the saved settings alone, or decline, so the test for it uses quietMerge()
 * as its reference.
 */
#include "catalog/CatalogSaveModel.h"
#include "library/ExtendedMetadata.h"

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::CatalogSaveModel;

namespace {

// Tiles carry ids as text, baselines as QUuid. Both constants name one item, and kID has to stand
// first because kUuid is parsed from it during static initialization.
const QString kID = QStringLiteral("0F9A2C1E-3B4D-4E5F-8A6B-7C8D9E0F1A2B");
const QUuid kUuid = QUuid::fromString(kID);

// Metadata holding just what `fill` sets, with other fields left unset. It stands for what a file
// says now, and in saved tiles for what the file said at the time of the save.
AssetMetadata fileSays(const std::function<void(ExtendedMetadata&)>& fill)
{
    ExtendedMetadata ext;
    fill(ext);
    AssetMetadata meta;
    meta.extendedMetadata = ext;
    return meta;
}

// A tile with an id and a path but no annotations or metadata, so whatever a test expects beyond
// these it has to set itself. The path contains the id, which gives tiles with different ids
// different places.
CatalogTile tile(const QString& id = kID)
{
    CatalogTile t;
    t.id = id;
    t.path = QStringLiteral("/p/") + id + QStringLiteral(".jpg");
    return t;
}

// Sets the tiles even when the list is empty, which differs from a plain CatalogData(), where they
// are absent.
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
    // The default baseline knows the same single id, so no item counts as added or removed and the
    // content alone decides the result.
    QHash<QUuid, Current> current;
    current.insert(kUuid, Current { now, fileSays(fill) });
    return hasRealChanges(current, saved);
}

TEST(CatalogSaveModelTest, BaselineOrderAnnotatedAndSavedMeta)
{
    // A catalog without tiles and no catalog at all are both valid input and give an empty
    // baseline.
    EXPECT_TRUE(baseline(CatalogData()).order.isEmpty());
    EXPECT_TRUE(baseline(std::nullopt).order.isEmpty());

    CatalogTile labelled = tile();
    labelled.label = 2;
    labelled.metadata = fileSays([](ExtendedMetadata& e) { e.setRating(1); });
    CatalogTile bad = tile(QStringLiteral("abc"));
    CatalogTile plain = tile(QStringLiteral("11111111-2222-3333-4444-555555555555"));
    // Metadata that is present but empty is not worth keeping: savedMeta is expected to list kUuid
    // only.
    plain.metadata = AssetMetadata();
    const Baseline b = baseline(data({ labelled, bad, plain }));
    // The tile with the unreadable id \"abc\" keeps its slot as nullopt instead of being dropped,
    // so index i in order and in places still means tile i.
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
        // Every fifth tile gets a rating from 0 to 5, for example 0 at i = 0, 5 at i = 5 and 4 at
        // i = 10. A rating of 0 is still a set value and has to count as an annotation.
        if (i % 5 == 0)
            t.editedRating = i % 6;
        tiles.append(t);
    }
    // Tiles 100 and 11000 both take kID, which makes the repeated id. Both indexes are multiples
    // of 5, so the ratings they had are lost with the tiles replaced here.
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
        // The test is whether a rating is set, not whether it is above 0. The two tiles with the
        // repeated id are left out here and checked after the loop.
        if (i != 100 && i != 11000 && tiles[i].editedRating) {
            ++annotated;
            ASSERT_EQ(b.annotated.value(*b.order[i]).rating, tiles[i].editedRating) << i;
        }
    }
    // The repeated id counts once: 2400 tiles were rated, 2 of them were replaced, and 2398 + 1
    // gives 2399 annotated ids.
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
        // The answer expected from hasRealChanges(): true if the edit makes the item differ from
        // what its file says.
        bool real;
    };
    // The same word in two Unicode forms: four UTF-16 units with a composed é, five with an e and
    // a combining accent. A plain QString comparison calls them different, so the cases below need
    // both sides normalized.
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
                // Lists are compared in order: a, b against a, b is no change, while b, a against
                // a, b in the next case is one.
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
                // The two places differ in their last member alone, unset in the edit and 0 in the
                // file, and that must not count as a change. The same place against a file that
                // has none does count, as the next case shows.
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
        // Starting from empty content for each case leaves its single edit as the only thing that
        // can differ from the file.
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
    // The baseline keeps both the saved edit, 5, and what the file said then, 2. With the edit
    // gone, the item shows the file's own rating, so the result depends on whether the file now
    // says 5 or still 2.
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

    // A copy of the saved tile, so the two differ only in the caption, an edit, and in the stamp
    // and metadata, which are facts about the file.
    CatalogTile now = saved;
    now.editedCaption = QStringLiteral("changed caption");
    now.fileStamp = FileStamp { 2.5, 20 };
    now.metadata = fileSays([](ExtendedMetadata& e) { e.setTitle(QStringLiteral("read")); });
    CatalogData current = data({ now, tile(QStringLiteral("11111111-2222-3333-4444-555555555555")) });
    current.catalogID = QStringLiteral("OTHER-ID");
    current.thumbnailSize = 300;

    // Nothing was embedded, hence the empty set. The added second tile must stay out, as it is not
    // among the saved items, and the caption edit must not slip into the saved record; the new
    // stamp, metadata and thumbnail size are taken over.
    const CatalogData merged = quietMerge(lastSaved, current, {});
    ASSERT_EQ(merged.tiles->size(), 1);
    EXPECT_EQ(merged.tiles->first().editedCaption, QStringLiteral("saved caption"));
    EXPECT_EQ(merged.tiles->first().fileStamp, (FileStamp { 2.5, 20 }));
    EXPECT_EQ(merged.tiles->first().metadata, now.metadata);
    // The id belongs to the saved catalog and stays, unlike the thumbnail size, a view setting
    // that follows the current record.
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

    // Built afresh instead of copied from the saved tile: it has no caption edit and leaves
    // needsEmbed unset, so the true expected below cannot simply be copied from here.
    CatalogTile now = tile();
    now.pendingEmbedFields = QStringList { QStringLiteral("title") };
    now.editedFields = QMap<QString, QString> { { QStringLiteral("title"), QStringLiteral("T2") } };
    now.editedRating = 4;

    // The set names the items whose fields were written into their files. For these the merge goes
    // field by field: a field still pending keeps its saved edit, others take the current one.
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

// The quiet merge from the baseline makes the record quietMerge() makes from
// the saved items themselves, whatever changed since the save; where the
// baseline cannot stand for the saved items it declines and leaves the
// current record whole.
TEST(CatalogSaveModelTest, QuietMergeFromTheBaselineMakesTheSameRecordOrDeclines)
{
    // Pads n to twelve decimal digits, which are valid hex digits too, so id(7) ends in
    // 000000000007 and each n used here gives a proper UUID.
    const auto id
        = [](int n) { return QStringLiteral("0F9A2C1E-3B4D-4E5F-8A6B-%1").arg(n, 12, 10, QLatin1Char('0')); };
    CatalogData saved;
    saved.catalogID.emplace(QStringLiteral("SAVED-ID"));
    saved.thumbnailSize = 120;
    saved.windowFrame = QList<double> { 1, 2, 3, 4 };
    saved.tiles = QList<CatalogTile>();
    // Each tile gets a stamp of its own, so a merge that pairs the wrong tiles shows up. Tiles 0
    // and 5 stay without annotations, to cover items the baseline has nothing to say about.
    for (int n = 0; n < 6; ++n) {
        CatalogTile t = tile(id(n));
        t.fileStamp = FileStamp { double(n), n };
        saved.tiles->append(t);
    }
    (*saved.tiles)[1].editedRating = 3;
    (*saved.tiles)[1].label = 4;
    (*saved.tiles)[2].editedCaption = QStringLiteral("saved caption");
    (*saved.tiles)[2].editedFields
        = QMap<QString, QString> { { QStringLiteral("title"), QStringLiteral("T") } };
    (*saved.tiles)[2].pendingEmbedFields = QStringList { QStringLiteral("caption"), QStringLiteral("title") };
    (*saved.tiles)[2].needsEmbed = true;
    (*saved.tiles)[3].needsEmbed = true;
    (*saved.tiles)[3].editedListFields
        = QMap<QString, QStringList> { { QStringLiteral("keywords"), { QStringLiteral("sea") } } };
    (*saved.tiles)[4].editedOrientation = 6;
    (*saved.tiles)[4].editedLocationShown
        = QList<ShownPlace> { ShownPlace { QStringLiteral("Oslo"), {}, {}, {}, {}, {} } };

    // `change` turns a copy of the saved record into the current one, `embedded` lists the ids
    // whose fields went into their files, and `declines` says that no record may come out.
    struct Case {
        const char* name;
        std::function<void(CatalogData&)> change;
        QSet<QString> embedded;
        bool declines;
    };
    // The last two cases lose saved items. The baseline holds a hash of a tile's place, not its
    // path, so a missing tile cannot be rebuilt from it and the merge has to give up.
    const QList<Case> cases {
        { "nothing changed", [](CatalogData&) {}, {}, false },
        { "annotations changed, file facts followed",
            [&](CatalogData& now) {
                (*now.tiles)[1].editedRating = 5;
                (*now.tiles)[1].label.reset();
                (*now.tiles)[2].editedCaption = QStringLiteral("new caption");
                (*now.tiles)[4].editedOrientation.reset();
                (*now.tiles)[5].editedRating = 1;
                (*now.tiles)[0].path = QStringLiteral("/moved/0.jpg");
                (*now.tiles)[0].fileStamp = FileStamp { 9.5, 99 };
                (*now.tiles)[0].noPicture = FileStamp { 9.5, 99 };
                (*now.tiles)[3].hidden = true;
                (*now.tiles)[3].metadata
                    = fileSays([](ExtendedMetadata& e) { e.setTitle(QStringLiteral("read")); });
                now.thumbnailSize = 300;
                now.viewModeRaw = QStringLiteral("list");
                now.catalogID = QStringLiteral("OTHER-ID");
            },
            {}, false },
        { "items reordered and one added",
            [&](CatalogData& now) {
                // The order 0 1 2 3 4 5 becomes 1 2 3 4 0 5, then 1 5 2 3 4 0, and with the new
                // tile 1 5 77 2 3 4 0. No tile keeps its index, so items have to be matched by id.
                now.tiles->move(0, 4);
                now.tiles->move(5, 1);
                now.tiles->insert(2, tile(id(77)));
                now.windowFrame = QList<double> { 5, 6, 7, 8 };
            },
            {}, false },
        { "fields written into the files since, some still waiting",
            [&](CatalogData& now) {
                (*now.tiles)[2].pendingEmbedFields = QStringList { QStringLiteral("title") };
                (*now.tiles)[2].editedFields
                    = QMap<QString, QString> { { QStringLiteral("title"), QStringLiteral("T2") } };
                (*now.tiles)[2].editedCaption.reset();
                (*now.tiles)[2].editedRating = 4;
                (*now.tiles)[3].pendingEmbedFields = QStringList { QStringLiteral("keywords") };
                (*now.tiles)[3].needsEmbed = true;
                (*now.tiles)[4].editedOrientation = 8;
            },
            { id(2), id(4) }, false },
        { "an item gone since", [](CatalogData& now) { now.tiles->removeAt(3); }, {}, true },
        { "no items now", [](CatalogData& now) { now.tiles.reset(); }, {}, true },
    };
    // The saved settings without the saved tiles. Whatever the merge knows about saved items then
    // has to come from the baseline.
    const CatalogData root = [&] {
        CatalogData without = saved;
        without.tiles.reset();
        return without;
    }();
    const auto idsOf = [](const std::optional<QList<CatalogTile>>& tiles) {
        QList<QUuid> ids;
        for (const CatalogTile& each : tiles.value_or(QList<CatalogTile> {}))
            ids.append(QUuid::fromString(each.id));
        return ids;
    };
    // Hands over the same input as quietMerge(), but split: settings, tile source, ids in tile
    // order, and the saved tiles only as a baseline. The root is always that of `saved`, so
    // `savedNow` may differ from it in its tiles only.
    const auto mergeFromBaseline
        = [&](const CatalogData& now, const CatalogData& savedNow, const QSet<QString>& embedded) {
              CatalogData nowRoot = now;
              nowRoot.tiles.reset();
              return quietMergeFromBaseline(root, nowRoot,
                  CatalogTileSource::of(now.tiles.value_or(QList<CatalogTile> {})), idsOf(now.tiles),
                  baseline(savedNow), embedded);
          };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogData now = saved;
        c.change(now);
        const CatalogData expected = quietMerge(saved, now, c.embedded);
        const std::optional<QuietRecord> made = mergeFromBaseline(now, saved, c.embedded);
        if (c.declines) {
            EXPECT_FALSE(made);
            // There is no record to look into here, and the checks below would dereference an
            // empty optional.
            continue;
        }
        ASSERT_TRUE(made);
        // The made record keeps its tiles apart from its root, so the expected one is split the
        // same way before comparing.
        CatalogData expectedRoot = expected;
        expectedRoot.tiles.reset();
        EXPECT_TRUE(made->root == expectedRoot);
        ASSERT_TRUE(made->tiles);
        const QList<CatalogTile> tiles = made->tiles->list();
        ASSERT_EQ(tiles.size(), expected.tiles->size());
        for (qsizetype i = 0; i < expected.tiles->size(); ++i)
            EXPECT_TRUE(tiles.at(i) == expected.tiles->at(i)) << "item " << i;
        // The ids come as a separate list and have to match the tiles index by index.
        ASSERT_EQ(made->ids.size(), expected.tiles->size());
        for (qsizetype i = 0; i < expected.tiles->size(); ++i)
            EXPECT_EQ(made->ids.at(i), QUuid::fromString(expected.tiles->at(i).id)) << "item " << i;
    }

    // Saved ids that were no UUIDs, or one UUID twice, were given new ones on
    // opening: the baseline cannot tell those items.
    for (const QString& other : { QStringLiteral("not an id"), id(0) }) {
        // With \"not an id\" the baseline has nullopt in slot 5, with id(0) it has the same UUID
        // in slots 0 and 5. The current tile bears id(55), which the baseline has not seen, so the
        // pairing is lost and the merge must decline.
        CatalogData odd = saved;
        (*odd.tiles)[5].id = other;
        CatalogData now = saved;
        (*now.tiles)[5].id = id(55);
        EXPECT_FALSE(mergeFromBaseline(now, odd, {})) << other.toStdString();
    }
}

} // namespace
