/*
 * Checks how a CatalogData record turns into a PlistValue tree and back, purely in memory and
 * without a file. One shared minimal record is the base for looking at the keys that toPlist
 * writes, for a full round trip through fromPlist, and for broken trees that fromPlist has to
 * refuse. Tiles are also converted on their own, and the last test covers what
 * UnfinishedAdd::afterSave keeps.
 */
#include "catalog/CatalogData.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// Sets two fields only, yet the first test expects three keys: schemaVersion is written without
// being set here.
CatalogData minimalData()
{
    CatalogData data;
    data.sortAscending = false;
    data.viewModeRaw = QStringLiteral("list");
    return data;
}

TEST(CatalogDataTest, UnsetOptionalsAreLeftOut)
{
    const PlistValue stored = minimalData().toPlist();
    ASSERT_TRUE(stored.isDictionary());
    // Compares the whole key list, so a key written for an unset optional fails the test just as a
    // lost required key does.
    EXPECT_EQ(stored.toDictionary().keys(),
        (QStringList { QStringLiteral("schemaVersion"), QStringLiteral("sortAscending"),
            QStringLiteral("viewModeRaw") }));
}

TEST(CatalogDataTest, TileWithoutOptionalsHoldsOnlyIdAndPath)
{
    CatalogTile tile;
    tile.id = QStringLiteral("0F9A2C1E-3B4D-4E5F-8A6B-7C8D9E0F1A2B");
    tile.path = QStringLiteral("/photos/a.jpg");
    const PlistValue stored = tile.toPlist();
    EXPECT_EQ(stored.toDictionary().keys(), (QStringList { QStringLiteral("id"), QStringLiteral("path") }));
}

// Compares whole records at the end. A new optional field needs its own line here, because a field
// left unset on both sides would compare equal even if it were never stored.
TEST(CatalogDataTest, EveryFieldSurvivesARoundTrip)
{
    CatalogData data = minimalData();
    // The explicit length 4 keeps the bytes b, m, NUL and x. Without it the array would end at the
    // NUL and the test would not show that binary bookmarks survive.
    data.accessRoots = QList<CatalogAccessRoot> { { QByteArray("bm\0x", 4), QStringLiteral("/photos") } };
    CatalogTile tile;
    tile.id = QStringLiteral("0F9A2C1E-3B4D-4E5F-8A6B-7C8D9E0F1A2B");
    tile.path = QStringLiteral("/photos/a.jpg");
    tile.identity = FileIdentity { QStringLiteral("vol"), 42 };
    tile.relocationDeclined = true;
    tile.label = 3;
    tile.needsEmbed = true;
    tile.pendingEmbedFields = QStringList { QStringLiteral("label"), QStringLiteral("rating") };
    tile.hidden = true;
    tile.editedRating = 4;
    tile.editedCaption = QStringLiteral("c");
    tile.editedFields = QMap<QString, QString> { { QStringLiteral("title"), QStringLiteral("t") } };
    ShownPlace place;
    place.city = QStringLiteral("Oslo");
    tile.editedLocationShown = QList<ShownPlace> { place };
    tile.editedListFields = QMap<QString, QStringList> { { QStringLiteral("keywords"), { "a", "b" } } };
    tile.mediaKind = QStringLiteral("video");
    // Times such as 1.5 and 2.25 have exact binary forms, so comparing them for equality needs no
    // tolerance.
    tile.fileStamp = FileStamp { 1.5, 10 };
    tile.editedOrientation = 6;
    tile.noPicture = FileStamp { 2.25, 11 };
    tile.sharpenPreview = true;
    tile.addStopped = true;
    tile.contentType = QStringLiteral("jpeg");
    data.tiles = QList<CatalogTile> { tile };
    data.sortFieldRaw = QStringLiteral("name");
    data.lastSortFieldRaw = QStringLiteral("size");
    data.lastSortAscending = true;
    data.windowFrame = QList<double> { 1, 2, 3, 4 };
    data.windowDisplayUUID = QStringLiteral("D");
    data.windowDisplayFrame = QList<double> { 0, 0, 1920, 1080 };
    data.thumbnailSize = 300;
    data.listSizeRaw = QStringLiteral("large");
    data.listColumns = QList<ListColumnSpec> { { QStringLiteral("name"), 200.5 } };
    data.infoPaneWidth = 290;
    data.infoPaneTabOffset = 12;
    data.infoPaneExpandedSections = QStringList { QStringLiteral("File") };
    data.catalogID = QStringLiteral("ID");
    // Equals 65537, which needs more than 16 bits; a cut to 16 bits would leave 1 and fail the
    // comparison.
    data.tileDetails = 0x10001;
    data.tileTextSizeRaw = QStringLiteral("large");
    data.skippedFiles = QStringList { QStringLiteral("x.bin") };
    data.skippedAlertOff = true;
    data.unreadAlertOffAt = 1.7e9;
    data.leftOutFiles = QStringList { QStringLiteral("/l") };
    data.hiddenLabelClasses = QList<qint64> { 0, 4 };
    UnfinishedAdd add;
    // One source is filled in completely, the other has an empty bookmark and a default last
    // member, so both shapes pass through the conversion.
    add.sources
        = { { QStringLiteral("/in"), QByteArray("b"), true, true }, { QStringLiteral("/f"), {}, false, {} } };
    add.added = 5;
    add.total = 9;
    add.started = PlistDate { 7e8 };
    add.updated = PlistDate { 7.5e8 };
    data.unfinishedAdd = add;
    data.formatVersion = 1;

    const Decoded<CatalogData> back = CatalogData::fromPlist(data.toPlist());
    // Ends the test on a failed decode, so value() is not asked of a result that has none, and
    // prints the reason.
    ASSERT_TRUE(back.ok()) << back.errorText().toStdString();
    EXPECT_EQ(back.value(), data);
}

// Each case differs from a valid record in one thing, so a refusal can be put down to that thing.
// A fault inside a single tile must fail the whole record, not just drop the tile.
TEST(CatalogDataTest, MissingRequiredKeyOrWrongTypeFailsTheWholeRecord)
{
    const PlistValue::Dictionary good = minimalData().toPlist().toDictionary();
    PlistValue::Dictionary tile { { QStringLiteral("id"), QStringLiteral("X") },
        { QStringLiteral("path"), QStringLiteral("/p") } };

    struct Case {
        const char* name;
        PlistValue::Dictionary root;
    };
    QList<Case> cases;
    // Every pass starts from a new copy of the good record, so exactly one required key is missing
    // each time.
    for (const char* key : { "schemaVersion", "sortAscending", "viewModeRaw" }) {
        PlistValue::Dictionary root = good;
        root.remove(QString::fromLatin1(key));
        cases.append({ key, root });
    }
    // Builds a root with a single tile. With remove set, the key is taken out and value is
    // ignored; otherwise the key is added or replaced. It works on copies, so the cases do not
    // affect each other.
    auto withTile = [&](const QString& key, const PlistValue& value, bool remove) {
        PlistValue::Dictionary t = tile;
        if (remove)
            t.remove(key);
        else
            t.insert(key, value);
        PlistValue::Dictionary root = good;
        root.insert(QStringLiteral("tiles"), PlistValue::Array { PlistValue(t) });
        return root;
    };
    cases.append({ "label as text", withTile(QStringLiteral("label"), QStringLiteral("3"), false) });
    cases.append({ "tile without id", withTile(QStringLiteral("id"), {}, true) });
    cases.append({ "tile without path", withTile(QStringLiteral("path"), {}, true) });
    // The wrong type sits inside the nested dictionary, where keywords holds a text instead of a
    // list, and must still fail the root.
    cases.append({ "list field not a list",
        withTile(QStringLiteral("editedListFields"),
            PlistValue::Dictionary { { QStringLiteral("keywords"), QStringLiteral("a") } }, false) });
    PlistValue::Dictionary rootBookmark = good;
    rootBookmark.insert(QStringLiteral("accessRoots"),
        PlistValue::Array { PlistValue::Dictionary { { QStringLiteral("path"), QStringLiteral("/p") } } });
    cases.append({ "root without bookmark", rootBookmark });
    PlistValue::Dictionary tilesAsNumber = good;
    tilesAsNumber.insert(QStringLiteral("tiles"), 3);
    cases.append({ "tiles as number", tilesAsNumber });

    for (const Case& c : cases)
        EXPECT_FALSE(CatalogData::fromPlist(c.root).ok()) << c.name;
    // An unknown key is accepted. This also proves that the base tile is valid, so the refusals
    // above come from the changes made to it.
    EXPECT_TRUE(CatalogData::fromPlist(withTile(QStringLiteral("unknownKey"), 1, false)).ok());
}

// With /a done and /b open, one source is left. Once /b is done too, the result is an empty
// optional rather than a record with no sources.
TEST(CatalogDataTest, UnfinishedAddAfterSaveDropsDoneSources)
{
    UnfinishedAdd add;
    add.sources = { { QStringLiteral("/a"), {}, true, true }, { QStringLiteral("/b"), {}, false, false } };
    const std::optional<UnfinishedAdd> left = add.afterSave();
    ASSERT_TRUE(left);
    ASSERT_EQ(left->sources.size(), 1);
    EXPECT_EQ(left->sources[0].path, QStringLiteral("/b"));
    // Index 1 is still /b, because the first afterSave call returned a new record and left this
    // one as it was.
    add.sources[1].done = true;
    EXPECT_FALSE(add.afterSave());
}

} // namespace
} // namespace vt
