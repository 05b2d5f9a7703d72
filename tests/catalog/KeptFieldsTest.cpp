/*
 * Round-trips catalog plists to check that content the decoded record has no place for survives a
 * save. Most tests build a dictionary and pass it to read(), which writes, opens and decodes it
 * and collects the kept fields by comparing the raw value with the record. They then change the
 * record and give both to save(), so what is compared is the plist a save would write. Other tests
 * call KeptFields directly for its text forms, its choice of matching key, the nesting limit and
 * the table filled on first use. The last one exchanges real files with Python's plistlib.
 */
#include "catalog/KeptFields.h"
#include "Plistlib.h"
#include "catalog/CatalogFormat.h"
#include "platform/BinaryPlist.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace vt {
namespace {

using Dict = PlistValue::Dictionary;
using Array = PlistValue::Array;

// These are also the keys a tile's kept values are looked up by, as in items.find(kA), so they
// must match the text in the files exactly.
const QString kA = QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001");
const QString kB = QStringLiteral("BBBBBBBB-0000-4000-8000-000000000002");

Dict tile(const QString& id, const QString& path)
{
    return Dict { { QStringLiteral("id"), id }, { QStringLiteral("path"), path } };
}

// Holds only keys the record knows, so nothing is kept unless a test adds something. Every
// expectation that kept is set depends on that.
Dict catalog(const Array& tiles = {})
{
    return Dict { { QStringLiteral("schemaVersion"), 10 }, { QStringLiteral("sortAscending"), true },
        { QStringLiteral("viewModeRaw"), QStringLiteral("thumbnails") }, { QStringLiteral("tiles"), tiles } };
}

Dict metadata()
{
    Dict extended;
    for (const char* list :
        { "keywords", "creator", "people", "supplementalCategories", "scenes", "subjectCodes" })
        extended.insert(QString::fromLatin1(list), Array {});
    return Dict { { QStringLiteral("sizeBytes"), 10 },
        { QStringLiteral("typeDescription"), QStringLiteral("JPEG") }, { QStringLiteral("pixelWidth"), 4 },
        { QStringLiteral("pixelHeight"), 3 }, { QStringLiteral("extendedMetadata"), extended } };
}

// The record and the kept fields come from the same file and belong together. kept is null when
// the file held nothing unknown. It is shared and const, so a test can copy and edit data without
// touching it.
struct Read {
    CatalogData data;
    std::shared_ptr<const KeptFields> kept;
};

// Reads a file made of `root` as the document does.
Read read(const Dict& root)
{
    // Going through bytes matters: raw then holds what the plist reader produces, not the
    // dictionary as the test built it.
    const CatalogFormat::Opened opened = CatalogFormat::open(BinaryPlist::write(root));
    Read result { CatalogFormat::decode(opened.raw), nullptr };
    // Needs the record already decoded: whatever raw has and the record has no counterpart for is
    // what gets kept.
    result.kept = KeptFields::find(opened.raw, result.data);
    return result;
}

// What a save of `data` writes, parsed again.
Dict save(const CatalogData& data, const std::shared_ptr<const KeptFields>& kept)
{
    // A null kept is allowed and writes the record alone, which tests use to show what would be
    // lost. encode() gets a plain pointer, and the caller's shared_ptr keeps the fields alive
    // during the call.
    return BinaryPlist::read(CatalogFormat::encode(data, kept.get())).toDictionary();
}

Dict tileOf(const Dict& root, qsizetype index)
{
    return root.value(QStringLiteral("tiles")).toArray().at(index).toDictionary();
}

TEST(KeptFieldsTest, UnknownTopLevelValueIsKeptWhole)
{
    Dict root = catalog();
    // Mixes a nested list, a number, text and a date, so comparing for equality shows that the
    // types survive too, not only the key.
    const Dict future { { QStringLiteral("inner"), Array { 1, QStringLiteral("two") } },
        { QStringLiteral("when"), PlistDate { 5.5 } } };
    root.insert(QStringLiteral("futureSettings"), future);
    const Read opened = read(root);
    ASSERT_TRUE(opened.kept);
    EXPECT_EQ(save(opened.data, opened.kept).value(QStringLiteral("futureSettings")), PlistValue(future));
    // Without the kept fields the key is lost: it is not part of the record.
    EXPECT_FALSE(save(opened.data, nullptr).contains(QStringLiteral("futureSettings")));
}

TEST(KeptFieldsTest, TileValuesFollowTheirTileById)
{
    Dict a = tile(kA, QStringLiteral("/p/a.jpg"));
    a.insert(QStringLiteral("future"), QStringLiteral("for a"));
    Dict b = tile(kB, QStringLiteral("/p/b.jpg"));
    b.insert(QStringLiteral("future"), QStringLiteral("for b"));
    const Read opened = read(catalog({ a, b }));
    ASSERT_TRUE(opened.kept);

    CatalogData changed = opened.data;
    // b is moved first, a removed, c added.
    CatalogTile added;
    added.id = QStringLiteral("CCCCCCCC-0000-4000-8000-000000000003");
    added.path = QStringLiteral("/p/c.jpg");
    // The new order is b, c. Matching by position would give b the text "for a" and c the text
    // "for b"; matching by id gives b its own and c none.
    changed.tiles = QList<CatalogTile> { opened.data.tiles->at(1), added };
    const Dict saved = save(changed, opened.kept);
    EXPECT_EQ(tileOf(saved, 0).value(QStringLiteral("future")), PlistValue(QStringLiteral("for b")));
    EXPECT_FALSE(tileOf(saved, 1).contains(QStringLiteral("future")));
    // The kept values of the removed tile a do not bring it back.
    EXPECT_EQ(saved.value(QStringLiteral("tiles")).toArray().size(), 2);
}

TEST(KeptFieldsTest, UnknownKeysInsideMetadataAreRestoredInPlace)
{
    Dict meta = metadata();
    meta.insert(QStringLiteral("futureFact"), 42);
    Dict extended = meta.value(QStringLiteral("extendedMetadata")).toDictionary();
    extended.insert(QStringLiteral("futureTag"), QStringLiteral("x"));
    // extended is a copy, so it has to be put back into meta for futureTag to reach the file.
    meta.insert(QStringLiteral("extendedMetadata"), extended);
    Dict a = tile(kA, QStringLiteral("/p/a.jpg"));
    a.insert(QStringLiteral("metadata"), meta);
    const Read opened = read(catalog({ a }));
    ASSERT_TRUE(opened.kept);

    Dict saved = tileOf(save(opened.data, opened.kept), 0);
    const Dict savedMeta = saved.value(QStringLiteral("metadata")).toDictionary();
    EXPECT_EQ(savedMeta.value(QStringLiteral("futureFact")), PlistValue(42));
    EXPECT_EQ(savedMeta.value(QStringLiteral("extendedMetadata")).value(QStringLiteral("futureTag")),
        PlistValue(QStringLiteral("x")));

    // Kept values inside metadata are restored only where the save writes metadata. Once the
    // record drops it, futureFact and futureTag go with it instead of forming a partial
    // dictionary.
    CatalogData without = opened.data;
    (*without.tiles)[0].metadata.reset();
    saved = tileOf(save(without, opened.kept), 0);
    EXPECT_FALSE(saved.contains(QStringLiteral("metadata")));
}

// In these maps and lists the keys or entries are themselves field names, so each name is judged
// on its own: title is known and left to the record, futureField is kept.
TEST(KeptFieldsTest, OpenEndedMapsKeepOnlyUnknownFieldNames)
{
    Dict a = tile(kA, QStringLiteral("/p/a.jpg"));
    a.insert(QStringLiteral("editedFields"),
        Dict { { QStringLiteral("title"), QStringLiteral("T") },
            { QStringLiteral("futureField"), QStringLiteral("F") } });
    a.insert(QStringLiteral("needsEmbed"), true);
    a.insert(QStringLiteral("pendingEmbedFields"),
        Array { QStringLiteral("futureField"), QStringLiteral("title") });
    const Read opened = read(catalog({ a }));
    ASSERT_TRUE(opened.kept);
    // The kept tree mirrors the file: inside leads to a nested value by key, and items leads to a
    // list's element by its identity, here the tile's id.
    const KeptFields::Node& tiles = *opened.kept->root().inside.value(QStringLiteral("tiles"));
    const KeptFields::Node& kept = *tiles.items.find(kA);
    EXPECT_EQ(
        kept.inside.value(QStringLiteral("editedFields"))->unknown.keys(), QStringList { "futureField" });
    // A map's leftovers are in unknown with their values, while a list of field names has only the
    // names to keep.
    EXPECT_EQ(kept.inside.value(QStringLiteral("pendingEmbedFields"))->names, QStringList { "futureField" });

    // The save writes both maps: this version's entries win, kept ones are added.
    CatalogData changed = opened.data;
    (*changed.tiles)[0].editedFields
        = QMap<QString, QString> { { QStringLiteral("title"), QStringLiteral("New") } };
    (*changed.tiles)[0].pendingEmbedFields = QStringList { QStringLiteral("label") };
    Dict saved = tileOf(save(changed, opened.kept), 0);
    EXPECT_EQ(saved.value(QStringLiteral("editedFields")),
        PlistValue(Dict { { QStringLiteral("title"), QStringLiteral("New") },
            { QStringLiteral("futureField"), QStringLiteral("F") } }));
    // Kept names go after the record's own, and the comparison depends on that order. The old
    // title entry is gone because it was a known name, so the record decides about it.
    EXPECT_EQ(saved.value(QStringLiteral("pendingEmbedFields")),
        PlistValue(Array { QStringLiteral("label"), QStringLiteral("futureField") }));

    // The save writes neither: a map and a list holding only the kept content.
    (*changed.tiles)[0].editedFields.reset();
    (*changed.tiles)[0].pendingEmbedFields.reset();
    (*changed.tiles)[0].needsEmbed.reset();
    saved = tileOf(save(changed, opened.kept), 0);
    // Unlike metadata, an open-ended map is written again for its kept entries alone. Only title,
    // which the record owned, disappears.
    EXPECT_EQ(saved.value(QStringLiteral("editedFields")),
        PlistValue(Dict { { QStringLiteral("futureField"), QStringLiteral("F") } }));
    EXPECT_EQ(saved.value(QStringLiteral("pendingEmbedFields")),
        PlistValue(Array { QStringLiteral("futureField") }));
}

// Access roots have no id, so the path ties a kept value to its root.
TEST(KeptFieldsTest, AccessRootsMatchByPath)
{
    Dict root = catalog();
    root.insert(QStringLiteral("accessRoots"),
        Array { Dict { { QStringLiteral("bookmark"), QByteArray("b1") },
                    { QStringLiteral("path"), QStringLiteral("/one") }, { QStringLiteral("future"), 1 } },
            Dict { { QStringLiteral("bookmark"), QByteArray("b2") },
                { QStringLiteral("path"), QStringLiteral("/two") }, { QStringLiteral("future"), 2 } } });
    const Read opened = read(root);
    ASSERT_TRUE(opened.kept);
    CatalogData changed = opened.data;
    (*changed.accessRoots)[1].path = QStringLiteral("/moved");
    const Array roots = save(changed, opened.kept).value(QStringLiteral("accessRoots")).toArray();
    // "/one" still finds its value 1. "/moved" matches no path from the file, so 2 is dropped,
    // although the bookmark and the position in the list are unchanged.
    EXPECT_EQ(roots.at(0).value(QStringLiteral("future")), PlistValue(1));
    EXPECT_FALSE(roots.at(1).contains(QStringLiteral("future")));
}

TEST(KeptFieldsTest, PlacesWithoutIdentityMatchByCanonicalText)
{
    auto place = [](const char* city, const PlistValue& future) {
        Dict d { { QStringLiteral("city"), QString::fromLatin1(city) } };
        // An invalid value stands for a place without the unknown key.
        if (future.isValid())
            d.insert(QStringLiteral("future"), future);
        return d;
    };
    Dict a = tile(kA, QStringLiteral("/p/a.jpg"));
    // Places have neither id nor path, so the text of their known content is the key. Both Oslo
    // entries give the same text, and the node with 3 replaces the one with 1.
    a.insert(QStringLiteral("editedLocationShown"),
        Array { place("Oslo", 1), place("Bergen", 2), place("Oslo", 3), place("Rome", PlistValue()) });
    const Read opened = read(catalog({ a }));
    ASSERT_TRUE(opened.kept);

    CatalogData changed = opened.data;
    // A reference into changed, so the edit below reaches the record that is saved.
    QList<ShownPlace>& places = *(*changed.tiles)[0].editedLocationShown;
    places[1].city = QStringLiteral("Trondheim"); // edited: loses its kept value
    const Array saved
        = tileOf(save(changed, opened.kept), 0).value(QStringLiteral("editedLocationShown")).toArray();
    ASSERT_EQ(saved.size(), 4);
    // Equal known content: the later item's node goes to both.
    EXPECT_EQ(saved.at(0).value(QStringLiteral("future")), PlistValue(3));
    EXPECT_FALSE(saved.at(1).contains(QStringLiteral("future")));
    EXPECT_EQ(saved.at(2).value(QStringLiteral("future")), PlistValue(3));
    // Rome is unchanged but had nothing unknown, so nothing may be added to it.
    EXPECT_FALSE(saved.at(3).contains(QStringLiteral("future")));
}

TEST(KeptFieldsTest, NothingIsKeptForKnownContent)
{
    struct Case {
        const char* name;
        Dict root;
    };
    QList<Case> cases;
    Dict frame = catalog();
    frame.insert(QStringLiteral("windowFrame"), Array { 1.0, 2.0, 3.0, 4.0, 5.0 });
    cases.append({ "extra numbers in a known list", frame });
    Dict odd = catalog();
    odd.insert(QStringLiteral("sortFieldRaw"), QStringLiteral("futureSortKey"));
    odd.insert(QStringLiteral("listColumns"),
        Array { Dict {
            { QStringLiteral("id"), QStringLiteral("futureColumn") }, { QStringLiteral("width"), 50.0 } } });
    cases.append({ "decoded values this version has no use for", odd });
    Dict newer = catalog();
    // The key itself is known, so a higher number in it is not something to keep.
    newer.insert(QStringLiteral("formatVersion"), 2);
    cases.append({ "a newer format version", newer });
    Dict full = catalog({ tile(kA, QStringLiteral("/p/a.jpg")) });
    full.insert(QStringLiteral("catalogID"), QStringLiteral("C"));
    cases.append({ "only keys this version writes", full });
    for (const Case& c : cases)
        EXPECT_FALSE(read(c.root).kept) << c.name;

    EXPECT_FALSE(KeptFields::find(PlistValue(Dict {}), CatalogData {}));
    // The save writes its own format version: the 2 that was read comes out as 1.
    EXPECT_EQ(save(read(newer).data, nullptr).value(QStringLiteral("formatVersion")), PlistValue(1));
}

TEST(KeptFieldsTest, ScanningStopsAtTheNestingLimit)
{
    // A root that is no file's (built directly, so deeper than any file can
    // be) and a record that has no counterpart for it.
    PlistValue deep = Dict { { QStringLiteral("leaf"), 1 } };
    // Together with the innermost leaf dictionary this makes 2001 nested levels.
    for (int i = 0; i < 2000; ++i)
        deep = Dict { { QStringLiteral("k"), deep } };
    Dict root = catalog();
    root.insert(QStringLiteral("accessRoots"), Array { deep });
    CatalogData data;
    // The lists are present but empty, so the file's access root meets a record list with no
    // element to pair it with.
    data.accessRoots = QList<CatalogAccessRoot> {};
    data.tiles = QList<CatalogTile> {};
    const std::shared_ptr<const KeptFields> kept = KeptFields::find(PlistValue(root), data);
    // Every key without a counterpart counts as known, so nothing is kept and
    // the scan ends at the limit instead of following the value down.
    EXPECT_FALSE(kept);
    // Each dictionary written opens one brace, so the count is the number of levels reached. It
    // stops at kMaxDepth + 1 instead of the 2001 that were built.
    EXPECT_EQ(
        KeptFields::canonicalSaved(deep, QString(), KeptFields::catalogOpenEnded()).count(QLatin1Char('{')),
        BinaryPlist::kMaxDepth + 1);
}

TEST(KeptFieldsTest, AtomsAndIdentity)
{
    // Quotes and backslashes are escaped, so text cannot be mistaken for the end of its own atom.
    EXPECT_EQ(KeptFields::atom(QStringLiteral("a\"b\\c")), QStringLiteral("\"a\\\"b\\\\c\""));
    EXPECT_EQ(KeptFields::atom(true), QStringLiteral("true"));
    EXPECT_EQ(KeptFields::atom(3), QStringLiteral("n3"));
    // Whole numbers give the same text whether stored as integer or real, so content still matches
    // if only the number's storage differs.
    EXPECT_EQ(KeptFields::atom(3.0), KeptFields::atom(3));
    EXPECT_EQ(KeptFields::atom(QByteArray("hi")), QStringLiteral("<aGk=>"));
    EXPECT_EQ(KeptFields::atom(PlistDate { 2.5 }), QStringLiteral("@2.5"));
    // Only id is present in both elements; the second has no path.
    EXPECT_EQ(
        KeptFields::identity(Array { Dict { { "id", "1" }, { "path", "/a" } }, Dict { { "id", "2" } } }),
        QStringLiteral("id"));
    // A numeric id does not serve as identity, so the choice falls to path.
    EXPECT_EQ(KeptFields::identity(Array { Dict { { "id", 1 }, { "path", "/a" } } }), QStringLiteral("path"));
    // With neither key there is no identity, as with the places above.
    EXPECT_FALSE(KeptFields::identity(Array { Dict { { "city", "x" } } }));
    EXPECT_FALSE(KeptFields::identity(Array {}));
}

// A newer version's catalog, written by plistlib; then our save read back by it.
const char* kNewerCatalog = R"PY(
import plistlib, sys
ext = {k: [] for k in ('keywords', 'creator', 'people', 'supplementalCategories', 'scenes', 'subjectCodes')}
ext['futureExtended'] = {'deep': [1, 2.5, 'x']}
sys.stdout.buffer.write(plistlib.dumps({
    'formatVersion': 2, 'schemaVersion': 12, 'sortAscending': True, 'viewModeRaw': 'media',
    'futureTop': [{'a': 1}, {'b': b'\x01'}],
    'accessRoots': [{'bookmark': b'bm', 'path': '/p', 'futureRoot': True}],
    'tiles': [{'id': 'AAAAAAAA-0000-4000-8000-000000000001', 'path': '/p/a.jpg', 'futureTile': 'v',
               'metadata': {'sizeBytes': 1, 'typeDescription': 'JPEG', 'pixelWidth': 1, 'pixelHeight': 1,
                            'extendedMetadata': ext},
               'editedFields': {'title': 't', 'futureField': 'f'},
               'editedListFields': {'futureList': ['x', 'y']},
               'pendingEmbedFields': ['title', 'futureField'], 'needsEmbed': True}],
}, fmt=plistlib.FMT_BINARY))
)PY";

// Python reads the save back from standard input. Any failed assert ends the script before it
// prints ok. Versions 2 and 12 went in, 1 and 10 must come out, with the unknown fields intact.
// The raw string leaves \x01 for Python to interpret.
const char* kCheckSaved = R"PY(
import plistlib, sys
root = plistlib.loads(sys.stdin.buffer.read())
t = root['tiles'][0]
assert root['formatVersion'] == 1 and root['schemaVersion'] == 10, root
assert root['futureTop'] == [{'a': 1}, {'b': b'\x01'}]
assert root['accessRoots'][0]['futureRoot'] is True
assert t['futureTile'] == 'v'
assert t['metadata']['extendedMetadata']['futureExtended'] == {'deep': [1, 2.5, 'x']}
assert t['editedFields'] == {'title': 't', 'futureField': 'f'}, t['editedFields']
assert t['editedListFields'] == {'futureList': ['x', 'y']}
assert t['pendingEmbedFields'] == ['title', 'futureField'], t['pendingEmbedFields']
print('ok')
)PY";

TEST(KeptFieldsTest, AnItemsTableMadeLaterIsMadeOnceAndAFailedFillIsTriedAgain)
{
    std::atomic<int> fills { 0 };
    bool fail = true;
    KeptFields::Items items;
    items.fillLater([&] {
        ++fills;
        // Throws on the first run only: exchange returns true once and leaves false, so the second
        // run makes the table.
        if (std::exchange(fail, false))
            throw std::runtime_error("no memory");
        KeptFields::Items made;
        auto node = std::make_shared<KeptFields::Node>();
        node->unknown.insert(QStringLiteral("laterField"), PlistValue(qint64(7)));
        made.insert(kA, std::move(node));
        return made;
    });
    // A fill that fails leaves nothing behind: the next read tries again.
    EXPECT_THROW(items.find(kA), std::runtime_error);
    // One run in total, so registering the fill did not run it; the first find did.
    EXPECT_EQ(fills.load(), 1);

    // Readers on several threads at once, and a copy of the table, share one fill.
    const KeptFields::Items copy = items;
    std::vector<std::thread> readers;
    std::atomic<int> found { 0 };
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            if (items.find(kA))
                ++found;
        });
    // All readers must be done before the counts are checked and before the locals they refer to
    // go away.
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(found.load(), 4);
    // One failed run and one successful run, however many threads asked.
    EXPECT_EQ(fills.load(), 2);
    ASSERT_TRUE(copy.find(kA));
    EXPECT_EQ(copy.find(kA)->unknown.value(QStringLiteral("laterField")), PlistValue(qint64(7)));
    EXPECT_EQ(copy.size(), 1);
    EXPECT_FALSE(copy.find(kB));
    // Neither reading through the copy nor missing on kB starts another fill.
    EXPECT_EQ(fills.load(), 2);
}

TEST(KeptFieldsTest, NewerCatalogFromPlistlibKeepsItsFieldsThroughASave)
{
    const QByteArray bytes = test::runPython(QString::fromUtf8(kNewerCatalog));
    const CatalogFormat::Opened opened = CatalogFormat::open(bytes);
    // The newer version is reported, yet the file can still be decoded and saved.
    EXPECT_EQ(opened.opening, CatalogFormat::Opening::newer(2));
    const CatalogData data = CatalogFormat::decode(opened.raw);
    const std::shared_ptr<const KeptFields> kept = KeptFields::find(opened.raw, data);
    ASSERT_TRUE(kept);
    const QByteArray saved = CatalogFormat::encode(data, kept.get());
    EXPECT_TRUE(BinaryPlist::looksBinary(saved));
    EXPECT_EQ(test::runPython(QString::fromUtf8(kCheckSaved), {}, saved), QByteArray("ok\n"));
}

} // namespace
} // namespace vt
