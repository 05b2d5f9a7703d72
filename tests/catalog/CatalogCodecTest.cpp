/*
 * Checks the catalog codec by sending the same bytes or the same record along two roads and
 * comparing what comes out. On reading, a generic path that parses a tree and decodes from it is
 * the yardstick for the direct load. The bytes come from a Python script run once for the suite,
 * from files assembled object by object, and from large records built here. On writing, the
 * encoder's file is held against the generic writer's, against the streamed form of itself and
 * against plistlib. Most comparisons are of values, and bytes are compared where two encoders
 * promise the same layout.
 */
#include "catalog/CatalogCodec.h"
#include "Plistlib.h"
#include "catalog/CatalogCodecRanges.h"
#include "catalog/CatalogEncoder.h"
#include "catalog/CatalogFormat.h"
#include "catalog/KeptFields.h"
#include "platform/BinaryPlist.h"
#include "platform/BinaryPlistBuilder.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <atomic>
#include <mutex>

#include <gtest/gtest.h>

namespace vt {
namespace {

// Writes, with plistlib, one file per case into the folder given as argument:
// catalogs that decode, that fail somewhere deep, and that hold content of a
// newer version at each place where it may be kept.
const char* kCases = R"PY(
import copy, datetime, os, plistlib, sys
out = sys.argv[1]

def ext():
    e = {k: [] for k in ('keywords', 'creator', 'people', 'supplementalCategories', 'scenes', 'subjectCodes')}
    e.update({'make': 'Canon', 'model': 'EOS R5', 'iso': 200, 'aperture': 2.8, 'shutter': 0.004,
              'captureDate': datetime.datetime(2021, 7, 1, 12, 0, 0), 'rawDates': {'DateTimeOriginal': 'x', 'Any Key': 'y'},
              'locationShown': [{'city': 'Oslo', 'origin': 1}], 'locationCreatedEntries': ['a', 'b'],
              'videoPlayable': False, 'keywords': ['sea', 'b\u00e5t', '\u6d77']})
    return e

def catalog():
    return {
        'schemaVersion': 10,
        'accessRoots': [{'bookmark': b'\x00bm', 'path': '/photos'}],
        'tiles': [
            {'id': 'A', 'path': '/photos/a.jpg',
             'metadata': {'sizeBytes': 1234, 'typeDescription': 'JPEG image', 'pixelWidth': 40,
                          'pixelHeight': 30, 'extendedMetadata': ext(),
                          'created': datetime.datetime(2020, 1, 2, 3, 4, 5), 'contentTypeID': 'public.jpeg'},
             'identity': {'volumeID': 'vol-1', 'fileID': 2**64 - 1},
             'label': 2, 'needsEmbed': True, 'pendingEmbedFields': ['label', 'rating'],
             'editedRating': 99, 'editedCaption': 'Boats', 'editedFields': {'title': 'T'},
             'editedLocationShown': [{'city': 'Bergen', 'origin': 0}],
             'editedListFields': {'keywords': ['k1']},
             'fileStamp': {'modified': 1600000000.25, 'size': 1234},
             'editedOrientation': 6, 'sharpenPreview': True, 'contentType': 'jpeg'},
            {'id': 'B', 'path': '/photos/b.mov', 'mediaKind': 'video',
             'hidden': True, 'relocationDeclined': False, 'addStopped': True,
             'noPicture': {'modified': 1, 'size': 9}},
        ],
        'sortFieldRaw': 'name', 'sortAscending': False, 'viewModeRaw': 'list',
        'windowFrame': [10.0, 20, 800.0, 600.0], 'thumbnailSize': 300,
        'listColumns': [{'id': 'name', 'width': 200.0}],
        'infoPaneExpandedSections': ['File', 'GPS'], 'catalogID': 'CAT-1', 'tileDetails': 65537,
        'unreadAlertOffAt': 1700000000.5, 'hiddenLabelClasses': [0, 3],
        'unfinishedAdd': {'sources': [{'path': '/in', 'bookmark': b'bk', 'isFolder': True, 'done': False}],
                          'added': 3, 'total': 10, 'started': datetime.datetime(2024, 5, 6, 7, 8, 9)},
        'formatVersion': 1,
    }

def write(name, value, fmt=plistlib.FMT_BINARY):
    with open(os.path.join(out, name), 'wb') as f:
        f.write(plistlib.dumps(value, fmt=fmt, sort_keys=False))

def case(name, change):
    c = catalog()
    change(c)
    write(name, c)

def t0(c): return c['tiles'][0]
def md(c): return t0(c)['metadata']
def ex(c): return md(c)['extendedMetadata']

write('current', catalog())
write('xml', catalog(), plistlib.FMT_XML)
write('rootArray', [catalog()])
with open(os.path.join(out, 'truncated'), 'wb') as f:
    f.write(plistlib.dumps(catalog(), fmt=plistlib.FMT_BINARY)[:-20])
changes = {
    # versions
    'format2': lambda c: c.update(formatVersion=2),
    'format0': lambda c: c.update(formatVersion=0),
    'formatText': lambda c: c.update(formatVersion='1'),
    'formatArray': lambda c: c.update(formatVersion=[1]),
    'formatReal': lambda c: c.update(formatVersion=2.7),
    'schema9': lambda c: (c.pop('formatVersion'), c.update(schemaVersion=9)),
    'schema9Broken': lambda c: (c.pop('formatVersion'), c.update(schemaVersion=9, sortAscending='no')),
    'schema11': lambda c: (c.pop('formatVersion'), c.update(schemaVersion=11)),
    'noTiles': lambda c: c.pop('tiles'),
    'emptyTiles': lambda c: c.update(tiles=[]),
    # content of a newer version
    'keptRoot': lambda c: c.update(futureSetting={'nested': [1, 2]}),
    'keptTile': lambda c: t0(c).update(futureFlag=True),
    'keptMetadata': lambda c: md(c).update(future=1),
    'keptExtended': lambda c: ex(c).update(futureLens='x'),
    'keptIdentity': lambda c: t0(c)['identity'].update(inode=5),
    'keptStamp': lambda c: t0(c)['fileStamp'].update(nanos=5),
    'keptNoPicture': lambda c: c['tiles'][1]['noPicture'].update(nanos=5),
    'keptEditedPlace': lambda c: t0(c)['editedLocationShown'][0].update(worldRegion='Europe'),
    'keptShownPlace': lambda c: ex(c)['locationShown'][0].update(worldRegion='Europe'),
    'keptAccessRoot': lambda c: c['accessRoots'][0].update(volume='v'),
    'keptColumn': lambda c: c['listColumns'][0].update(hidden=True),
    'keptAdd': lambda c: c['unfinishedAdd'].update(speed=3),
    'keptSource': lambda c: c['unfinishedAdd']['sources'][0].update(size=3),
    'keptEditedField': lambda c: t0(c)['editedFields'].update(futureField='v'),
    'keptEditedListField': lambda c: t0(c)['editedListFields'].update(futureList=['v']),
    'keptPendingName': lambda c: t0(c)['pendingEmbedFields'].append('futureField'),
    'keptButBroken': lambda c: (t0(c).update(futureFlag=True), t0(c).update(label='red')),
    # known content with open keys
    'rawDatesAnyKey': lambda c: ex(c)['rawDates'].update({'Some Tag': 'v', '': 'w'}),
    'editedFieldsKnown': lambda c: t0(c)['editedFields'].update(caption='c', keywords='k'),
    # failures deep down
    'labelText': lambda c: t0(c).update(label='red'),
    'sizeBytesReal': lambda c: md(c).update(sizeBytes=12.0),
    'sizeBytesHuge': lambda c: md(c).update(sizeBytes=2**63),
    'fileIDNegative': lambda c: t0(c)['identity'].update(fileID=-1),
    'isoText': lambda c: ex(c).update(iso='200'),
    'makeNumber': lambda c: ex(c).update(make=5),
    'keywordsMissing': lambda c: ex(c).pop('keywords'),
    'keywordsNumbers': lambda c: ex(c).update(keywords=[1]),
    'apertureInteger': lambda c: ex(c).update(aperture=4),
    'apertureInexact': lambda c: ex(c).update(aperture=2**53 + 1),
    'rawDatesNumber': lambda c: ex(c)['rawDates'].update(x=1),
    'placeOriginText': lambda c: ex(c)['locationShown'][0].update(origin='0'),
    'extendedArray': lambda c: md(c).update(extendedMetadata=[]),
    'metadataText': lambda c: t0(c).update(metadata='m'),
    'typeDescriptionMissing': lambda c: md(c).pop('typeDescription'),
    'editedFieldsNumber': lambda c: t0(c)['editedFields'].update(title=1),
    'editedListText': lambda c: t0(c)['editedListFields'].update(keywords='k'),
    'tilesDict': lambda c: c.update(tiles={}),
    'tileText': lambda c: c['tiles'].append('t'),
    'tileWithoutId': lambda c: c['tiles'][1].pop('id'),
    'bookmarkText': lambda c: c['accessRoots'][0].update(bookmark='b'),
    'sourceWithoutFolderFlag': lambda c: c['unfinishedAdd']['sources'][0].pop('isFolder'),
    'startedMissing': lambda c: c['unfinishedAdd'].pop('started'),
    'windowFrameText': lambda c: c.update(windowFrame=[1.0, 'x']),
    'hiddenClassesReal': lambda c: c.update(hiddenLabelClasses=[1.5]),
    'noViewMode': lambda c: c.pop('viewModeRaw'),
    'schemaText': lambda c: c.update(schemaVersion='10'),
}
for name, change in changes.items():
    case(name, change)
)PY";

// What opening gives: the verdict, the record and the kept content as the next
// save would write it.
struct Outcome {
    // Either the name of an opening, such as "current" or "newer 2", or the name of the error kind
    // that ended it, so that successes and failures compare as one text.
    std::string verdict;
    CatalogData data;
    // False after an error too, even when the file did hold newer content.
    bool kept = false;
    // Empty when nothing was kept or the opening failed. The two paths fill it by different
    // encoders, so its layout may differ between them while its content may not.
    QByteArray savedWithKept;
};

// The switch has no default, so a compiler that checks enums can point at a kind added later.
// Until such a kind gets a name it comes out as "?", and two paths failing with different unnamed
// kinds would look alike.
std::string kindName(const CatalogError& error)
{
    switch (error.kind()) {
    case CatalogError::olderVersion:
        return "olderVersion";
    case CatalogError::oldFormat:
        return "oldFormat";
    case CatalogError::damaged:
        return "damaged";
    }
    return "?";
}

// The version is part of the name for a newer file, so two paths that both say "newer" but read
// different numbers still compare as different.
std::string openingName(const CatalogFormat::Opening& opening)
{
    return opening.kind == CatalogFormat::Opening::Kind::current ? "current"
                                                                 : "newer " + std::to_string(opening.version);
}

// The reference path, one step at a time: open parses the bytes into a tree and judges the
// version, decode makes the record from that tree, and find looks for what the tree holds beyond
// the record. The last step needs both results, so the tree has to live until then.
Outcome generic(const QByteArray& bytes)
{
    Outcome outcome;
    try {
        const CatalogFormat::Opened opened = CatalogFormat::open(bytes);
        outcome.data = CatalogFormat::decode(opened.raw);
        outcome.verdict = openingName(opened.opening);
        // A null result means that the tree held nothing beyond what the record can carry, and
        // savedWithKept then stays empty.
        const std::shared_ptr<const KeptFields> kept = KeptFields::find(opened.raw, outcome.data);
        outcome.kept = kept != nullptr;
        // The kept content put back into a parsed save, the slow way round.
        if (kept)
            outcome.savedWithKept
                = kept->restore(CatalogFormat::encode(outcome.data), KeptFields::catalogOpenEnded());
    } catch (const CatalogError& error) {
        // The whole outcome is replaced, not just the verdict, so that nothing filled in before
        // the throw reaches the comparison. Both paths give an empty record for a failure.
        outcome = Outcome { kindName(error), {}, false, {} };
    }
    return outcome;
}

// The path under test: one call to load gives the opening, the record and the kept content
// together, and the encoder then puts the kept content back itself while writing.
Outcome fast(const QByteArray& bytes)
{
    Outcome outcome;
    try {
        CatalogFormat::Loaded loaded = CatalogFormat::load(bytes);
        // The record is moved out here, so the encoding below has to read outcome.data;
        // loaded.data no longer holds it.
        outcome.data = std::move(loaded.data);
        outcome.verdict = openingName(loaded.opening);
        outcome.kept = loaded.kept != nullptr;
        if (loaded.kept)
            outcome.savedWithKept = CatalogFormat::encode(outcome.data, loaded.kept.get());
    } catch (const CatalogError& error) {
        outcome = Outcome { kindName(error), {}, false, {} };
    }
    return outcome;
}

// Uses EXPECT throughout, so one broken case reports all of its differences and the callers' loops
// go on to the next case. The name is added to each message because the same lines serve many
// files.
void expectSameOutcome(const QByteArray& bytes, const std::string& name)
{
    const Outcome expected = generic(bytes);
    const Outcome found = fast(bytes);
    EXPECT_EQ(found.verdict, expected.verdict) << name;
    EXPECT_TRUE(found.data == expected.data) << name;
    EXPECT_EQ(found.kept, expected.kept) << name;
    // Compared as parsed values, since the two writers may order or share objects differently.
    // When neither path kept anything, both sides read the same empty input and agree.
    EXPECT_EQ(BinaryPlist::read(found.savedWithKept), BinaryPlist::read(expected.savedWithKept)) << name;
}

// The record as the generic path reads it back from bytes.
CatalogData genericDecode(const QByteArray& bytes)
{
    // An error is not caught here, so a file that does not open fails the calling test instead of
    // being compared as an empty record.
    return CatalogFormat::decode(CatalogFormat::open(bytes).raw);
}

// Shares one folder of files between its tests, because starting Python for each test would be
// slow. The tests read the files and do not write to them, so their order does not matter.
class CatalogCodecTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder has to exist before the script runs, as its path is the script's argument and
        // the files are written straight into it.
        s_folder = new test::TempFolder;
        test::runPython(QString::fromUtf8(kCases), { s_folder->path() });
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        // Cleared so that the pointer does not outlive its folder; a repeated run of the suite
        // sets it anew.
        s_folder = nullptr;
    }

    // The name is that of the case in the script, without an extension, and the result is the
    // file's bytes as plistlib wrote them.
    static QByteArray fixture(const QString& name) { return s_folder->read(name); }

    // Static because the suite's set-up and tear-down are static; valid from the first test of the
    // suite to the end of the last.
    static test::TempFolder* s_folder;
};

test::TempFolder* CatalogCodecTest::s_folder = nullptr;

TEST_F(CatalogCodecTest, EveryCaseOpensAsTheGenericPathOpensIt)
{
    // Taken from the folder and not from a list, so a case added to the script is compared here
    // without a change to this test.
    const QStringList names = QDir(s_folder->path()).entryList(QDir::Files);
    // Guards against a loop over too little, which would pass without proving anything. The script
    // writes 60 files, 56 from its table of changes and four on their own, so losing a single one
    // fails here; raise the bound when cases are added.
    ASSERT_GE(names.size(), 60);
    for (const QString& name : names)
        expectSameOutcome(fixture(name), name.toStdString());
}

// The verdicts pin down some borders. An integer in the aperture field opens when a double holds
// it exactly: 4 does, while 2^53 + 1 would round to 2^53 and counts as damage. A size of 2^63 is
// one past the largest qint64. The file named schema9Broken has a bad value as well as an old
// version, and the version decides: it is reported as older, not as damaged.
TEST_F(CatalogCodecTest, CasesGiveTheExpectedVerdicts)
{
    // Guards the comparison above against both paths going wrong alike.
    const std::pair<const char*, const char*> cases[] = {
        { "current", "current" },
        { "xml", "oldFormat" },
        { "truncated", "damaged" },
        { "format2", "newer 2" },
        { "schema9Broken", "olderVersion" },
        { "keptExtended", "current" },
        { "keptButBroken", "damaged" },
        { "rawDatesAnyKey", "current" },
        { "apertureInteger", "current" },
        { "apertureInexact", "damaged" },
        { "keywordsMissing", "damaged" },
        { "sizeBytesHuge", "damaged" },
        { "tileText", "damaged" },
    };
    // Only the direct path is asked, since the test above already holds it equal to the generic
    // one.
    for (const auto& [name, verdict] : cases)
        EXPECT_EQ(fast(fixture(QString::fromLatin1(name))).verdict, verdict) << name;
    const CatalogData data = fast(fixture(QStringLiteral("current"))).data;
    ASSERT_EQ(data.tiles->size(), 2);
    // Kept as stored; only what is shown is held to the stars.
    EXPECT_EQ(data.tiles->at(0).editedRating, 99);
    // The script stores 2^64 - 1, which does not fit a signed 64-bit integer, so this fails if the
    // value passes through one and is refused or cut on the way.
    EXPECT_EQ(data.tiles->at(0).identity->fileID, ~quint64(0));
    // A binary plist stores text either as ASCII or as UTF-16. The first word takes the one form
    // and the other two take the other, so both are read here.
    EXPECT_EQ(data.tiles->at(0).metadata->extendedMetadata->get<ExtendedField::keywords>(),
        (QStringList { "sea", QString::fromUtf8("båt"), QString::fromUtf8("海") }));
}

TEST_F(CatalogCodecTest, KeptContentIsFoundWhereverItIs)
{
    const QStringList names = QDir(s_folder->path()).entryList({ QStringLiteral("kept*") }, QDir::Files);
    // The pattern matches 17 files, one of which is skipped below; a pattern or folder that
    // matched nothing would otherwise let the loop pass.
    ASSERT_GE(names.size(), 16);
    for (const QString& name : names) {
        // Its newer key comes with a label of the wrong type, so the opening fails as a whole and
        // there is no kept content to find.
        if (name == QLatin1String("keptButBroken"))
            continue;
        EXPECT_TRUE(fast(fixture(name)).kept) << name.toStdString();
    }
    // The opposite check: unfamiliar is not the same as newer. The raw dates take keys of any
    // name, an empty one included, as plain data, and the edited fields know caption and keywords,
    // so none of these may be reported as kept.
    for (const char* name : { "current", "rawDatesAnyKey", "editedFieldsKnown" })
        EXPECT_FALSE(fast(fixture(QString::fromLatin1(name))).kept) << name;
}

// Asks the codec itself and not CatalogFormat::load, because load hides which path did the work.
// For keptEditedPlace, load reports kept content as the test above shows, while the direct decoder
// alone answers keptContent and leaves the matching to the generic path.
TEST_F(CatalogCodecTest, ContentKeptUnderKeysIsKeptWithoutTheGenericTree)
{
    // Inside lists other than the items only the generic path matches kept
    // content up again; everywhere else the direct decoder keeps it itself.
    const std::pair<const char*, CatalogCodec::Decoding::Outcome> cases[] = {
        { "keptRoot", CatalogCodec::Decoding::Outcome::decoded },
        { "keptTile", CatalogCodec::Decoding::Outcome::decoded },
        { "keptMetadata", CatalogCodec::Decoding::Outcome::decoded },
        { "keptExtended", CatalogCodec::Decoding::Outcome::decoded },
        { "keptIdentity", CatalogCodec::Decoding::Outcome::decoded },
        { "keptStamp", CatalogCodec::Decoding::Outcome::decoded },
        { "keptNoPicture", CatalogCodec::Decoding::Outcome::decoded },
        { "keptAdd", CatalogCodec::Decoding::Outcome::decoded },
        { "keptEditedField", CatalogCodec::Decoding::Outcome::decoded },
        { "keptEditedListField", CatalogCodec::Decoding::Outcome::decoded },
        { "keptPendingName", CatalogCodec::Decoding::Outcome::decoded },
        { "keptButBroken", CatalogCodec::Decoding::Outcome::failed },
        { "keptEditedPlace", CatalogCodec::Decoding::Outcome::keptContent },
        { "keptShownPlace", CatalogCodec::Decoding::Outcome::keptContent },
        { "keptAccessRoot", CatalogCodec::Decoding::Outcome::keptContent },
        { "keptColumn", CatalogCodec::Decoding::Outcome::keptContent },
        { "keptSource", CatalogCodec::Decoding::Outcome::keptContent },
    };
    for (const auto& [name, outcome] : cases) {
        BinaryPlist::View view;
        ASSERT_TRUE(view.open(fixture(QString::fromLatin1(name)))) << name;
        const CatalogCodec::Decoding decoding = CatalogCodec::decode(view);
        EXPECT_EQ(decoding.outcome, outcome) << name;
        // The table is handed out with the decoded outcome alone. For keptContent and failed it
        // has to be null, so a caller cannot take a partial table for a full one.
        EXPECT_EQ(decoding.kept != nullptr, outcome == CatalogCodec::Decoding::Outcome::decoded) << name;
        if (decoding.kept) {
            // What the direct decoder keeps must be of the kind that the encoder can write back
            // where it stood; otherwise a save would have to take the generic detour after all.
            EXPECT_TRUE(CatalogCodec::keepsInPlace(*decoding.kept)) << name;
        }
    }
}

// A file made object by object, so that it may hold what no writer of records makes.
class Crafted {
public:
    using Ref = BinaryPlist::Builder::Ref;

    // Keeps the entries in the order given and keeps repeated keys, since they go to the builder
    // as two parallel arrays and not through a map. The keys are made here, after the values and
    // right before the dictionary itself, and the cycle test counts on that order.
    Ref dict(std::initializer_list<std::pair<const char*, Ref>> entries)
    {
        std::vector<Ref> keys;
        std::vector<Ref> values;
        for (const auto& [key, value] : entries) {
            keys.push_back(b.key(key));
            values.push_back(value);
        }
        return b.dictionary(keys.data(), values.data(), keys.size());
    }

    // A root of the required keys plus `more`, with one tile.
    QByteArray catalog(std::initializer_list<std::pair<const char*, Ref>> tileEntries)
    {
        // Objects are made from the inside out, as each container needs the references of what it
        // holds: the tile, then the list, then the root.
        const Ref tile = dict(tileEntries);
        const Ref tiles = b.array(&tile, 1);
        // Holds no formatVersion, so these files are judged by their schemaVersion of 10.
        const Ref root = dict({ { "schemaVersion", b.integer(10) }, { "sortAscending", b.boolean(true) },
            { "viewModeRaw", b.string(QStringLiteral("list")) }, { "tiles", tiles } });
        std::vector<BinaryPlist::Builder> parts;
        // The builder is moved away, so one Crafted makes one file. The tests below take a new
        // object for each file.
        parts.push_back(std::move(b));
        return BinaryPlist::Builder::join(parts, root);
    }

    BinaryPlist::Builder b;
};

// The two files hold the same pair of labels in opposite order. With the text first and 3 last the
// file opens and the label is 3; with 3 first and the text last it is damaged, although a good
// value came before. A decoder that took the first value, or that failed at the first bad one,
// would get one of them wrong.
TEST(CatalogCodecCraftedTest, RepeatedKeysCountWithTheirLastValueAsInTheGenericTree)
{
    {
        Crafted c;
        const auto id = c.b.string(QStringLiteral("A"));
        const auto path = c.b.string(QStringLiteral("/a"));
        const QByteArray bytes = c.catalog({ { "id", id }, { "path", path },
            { "label", c.b.string(QStringLiteral("red")) }, { "label", c.b.integer(3) } });
        expectSameOutcome(bytes, "last good");
        EXPECT_EQ(fast(bytes).data.tiles->at(0).label, 3);
    }
    {
        Crafted c;
        const QByteArray bytes = c.catalog(
            { { "id", c.b.string(QStringLiteral("A")) }, { "path", c.b.string(QStringLiteral("/a")) },
                { "label", c.b.integer(3) }, { "label", c.b.string(QStringLiteral("red")) } });
        expectSameOutcome(bytes, "last bad");
        EXPECT_EQ(fast(bytes).verdict, "damaged");
    }
}

// Following such a reference naively would not end, so the decoder has to notice it and report
// damage like any other.
TEST(CatalogCodecCraftedTest, CyclesAndSelfReferencesAreDamaged)
{
    Crafted c;
    // The metadata value refers to the tile itself, the object made next.
    const auto id = c.b.string(QStringLiteral("A"));
    const auto path = c.b.string(QStringLiteral("/a"));
    // Has to be worked out after id and path are made and before catalog() makes more. With n
    // objects so far, numbered from 0, the keys id, path and metadata take the numbers n to n + 2
    // and the tile takes n + 3. Another value made in between, or another key in the tile, would
    // shift the number to a different object.
    const auto self = BinaryPlist::Builder::Ref(c.b.count() + 3); // three keys come first
    const QByteArray bytes = c.catalog({ { "id", id }, { "path", path }, { "metadata", self } });
    expectSameOutcome(bytes, "cycle");
    EXPECT_EQ(fast(bytes).verdict, "damaged");
}

// Many varied items, so that items are decoded and encoded on several threads.
CatalogData manyItems(int count)
{
    // The record depends on nothing but the count, so two calls give equal records. The fields
    // repeat with different periods (2, 3, 5, 7, 9, 10, 11 and more), so neighbouring items differ
    // both in values and in which fields they have.
    CatalogData data;
    data.catalogID = QStringLiteral("CAT");
    data.windowFrame = QList<double> { 1, 2, 3, 4.5 };
    QList<CatalogTile> tiles;
    for (int i = 0; i < count; ++i) {
        CatalogTile tile;
        tile.id = QStringLiteral("ID-%1").arg(i);
        tile.path = QStringLiteral("/photos/Ferie %1/bilde-%2-ø-%3.jpg")
                        .arg(i % 7)
                        .arg(i)
                        .arg(QString(200, QChar(u'x')));
        AssetMetadata metadata;
        // Widened before the multiplication, since the product soon leaves the range of an int:
        // item 4999 gives 4999014997.
        metadata.sizeBytes = qint64(i) * 1000003;
        // Alternates between a text that fits ASCII and one that does not, so both stored forms of
        // a string occur among the items.
        metadata.typeDescription = i % 2 ? QStringLiteral("JPEG image") : QStringLiteral("Bild 画像");
        metadata.pixelWidth = 6000;
        // Negative for the first 4000 items, 0 at item 4000 and positive after that, so integers
        // of either sign are written.
        metadata.pixelHeight = -4000 + i;
        metadata.created = PlistDate { 600000000.0 + i * 0.5 };
        ExtendedMetadata extended;
        extended.set<ExtendedField::make>(QStringLiteral("Maker %1").arg(i % 3));
        // Runs from 100 up to 100 shifted by 39, which is 54975581388800. The numbers therefore
        // need anything from one byte to eight in the file.
        extended.set<ExtendedField::iso>(qint64(100) << (i % 40));
        extended.set<ExtendedField::aperture>(1.4 + i % 9);
        extended.set<ExtendedField::videoPlayable>(i % 3 == 0);
        if (i % 2)
            extended.set<ExtendedField::latitude>(-33.5 - i * 1e-6);
        if (i % 5 == 0)
            extended.set<ExtendedField::keywords>(
                QStringList { QStringLiteral("k%1").arg(i % 4), QStringLiteral("all") });
        extended.set<ExtendedField::rawDates>(
            QMap<QString, QString> { { QStringLiteral("T"), QStringLiteral("v") } });
        // Places are a list of dictionaries inside an item, so these items are made of more
        // objects than the others and the work per item is uneven.
        if (i % 11 == 0) {
            ShownPlace place;
            place.city = QStringLiteral("Tromsø");
            place.origin = i;
            extended.set<ExtendedField::locationShown>(QList<ShownPlace> { place });
        }
        metadata.extendedMetadata = extended;
        tile.metadata = metadata;
        if (i % 10 == 0) {
            tile.label = i % 9;
            tile.editedRating = i % 6;
            tile.editedFields
                = QMap<QString, QString> { { QStringLiteral("title"), QStringLiteral("T %1").arg(i) } };
            // The list under keywords is empty on purpose: an emptied list is an edit of its own
            // and has to come back as an empty list, not as a missing key.
            tile.editedListFields = QMap<QString, QStringList> { { QStringLiteral("keywords"), {} } };
        }
        // Identities with either origin, and without one as earlier versions stored them;
        // volume texts of other programs may hold any character.
        const QString volume = i % 7 == 0 ? QStringLiteral("vol") + QChar(u'\0') + QStringLiteral("part")
                                          : QStringLiteral("vol");
        // The shift is done in 64 bits: item 1 already gives 1099511627776, which an int cannot
        // hold. The origin goes by i % 3, with none for 0, a birth for 1 and a generation for 2.
        tile.identity = FileIdentity { volume, quint64(i) << 40,
            i % 3 == 0 ? std::nullopt
                       : std::optional(
                           FileOrigin { i % 3 == 1 ? FileOrigin::Kind::birth : FileOrigin::Kind::generation,
                               qint64(i) * 1000 + 7 }) };
        tile.fileStamp = FileStamp { 1.6e9 + i, i };
        tiles.append(tile);
    }
    data.tiles = tiles;
    return data;
}

TEST(CatalogCodecRoundTripTest, NewBytesAndOldBytesDecodeToTheSameRecord)
{
    CatalogData data = manyItems(5000);
    // Set by hand because the codec is called directly here; it is CatalogFormat that sets the
    // versions for its callers.
    data.formatVersion = CatalogData::kFormatVersion;
    const QByteArray newBytes = CatalogCodec::encode(data);
    const QByteArray oldBytes = BinaryPlist::write(data.toPlist());
    // An empty result stands for a record that could not be written, so it is ruled out before the
    // bytes are read.
    ASSERT_FALSE(newBytes.isEmpty());
    // The new bytes go through both readers and the generic writer's bytes through the direct one,
    // so a mistake shared by the new encoder and the new decoder still shows. The last line also
    // compares the trees, which would reveal a key that both readers ignore.
    EXPECT_TRUE(genericDecode(newBytes) == data);
    EXPECT_TRUE(CatalogFormat::load(newBytes).data == data);
    EXPECT_TRUE(CatalogFormat::load(oldBytes).data == data);
    EXPECT_EQ(BinaryPlist::read(newBytes), data.toPlist());
}

// Many items each holding keys of a newer version: the table of what they keep
// is filled in shares on several threads, each share in the order of the items,
// and saves the same bytes as the table the generic path fills item by item.
TEST(CatalogCodecRoundTripTest, ManyItemsKeepTheirNewerKeysInSharesAndSaveAsTheGenericPathDoes)
{
    constexpr qsizetype kCount = 40000;
    const CatalogData data = manyItems(kCount);
    // The newer keys are added to the plist tree, as the record has no place for them.
    PlistValue::Dictionary root = data.toPlist().toDictionary();
    PlistValue::Array tiles = root.value(QStringLiteral("tiles")).toArray();
    for (qsizetype i = 0; i < kCount; ++i) {
        // A copy, as is the metadata below it, so each has to be put back into its parent after
        // the change or the new keys are lost.
        PlistValue::Dictionary tile = tiles[i].toDictionary();
        tile.insert(QStringLiteral("laterField"),
            PlistValue::Dictionary {
                { QStringLiteral("score"), qint64(i) }, { QStringLiteral("note"), QStringLiteral("kept") } });
        if (i % 3 == 0) {
            PlistValue::Dictionary metadata = tile.value(QStringLiteral("metadata")).toDictionary();
            metadata.insert(QStringLiteral("laterFact"), QStringLiteral("fact %1").arg(i));
            tile.insert(QStringLiteral("metadata"), metadata);
        }
        tiles[i] = tile;
    }
    // An id held twice far apart: the later item's kept content is the one kept.
    PlistValue::Dictionary repeated = tiles[kCount - 2].toDictionary();
    // Item 39998 takes the id of item 5, ID-5, so the 40000 items hold 39999 different ids. The
    // two stand far enough apart that different threads may meet them, and the later one must win
    // whichever thread ends first.
    const QString twice = tiles[5].toDictionary().value(QStringLiteral("id")).toString();
    repeated.insert(QStringLiteral("id"), twice);
    tiles[kCount - 2] = repeated;
    root.insert(QStringLiteral("tiles"), tiles);
    root.insert(QStringLiteral("laterSetting"), QStringLiteral("kept"));
    const QByteArray bytes = BinaryPlist::write(root);

    BinaryPlist::View view;
    ASSERT_TRUE(view.open(bytes));
    const CatalogCodec::Decoding decoding = CatalogCodec::decode(view);
    ASSERT_EQ(decoding.outcome, CatalogCodec::Decoding::Outcome::decoded);
    ASSERT_TRUE(decoding.kept);
    // The number of parts is the smaller of the threads used for this many items and the number of
    // shares, as a share is the smallest part that can be given to one thread.
    EXPECT_EQ(decoding.keptItemParts,
        int(std::min<quint64>(CatalogCodecRanges::threadsFor(quint64(kCount)), KeptFields::Items::kShares)));
    // With a single processor there is nothing to divide, so more than one part is expected only
    // where threads can run side by side.
    if (QThread::idealThreadCount() > 1) {
        EXPECT_GT(decoding.keptItemParts, 1);
    }
    // The table hangs under the root's "tiles" key and is looked up by item id, not by position.
    const KeptFields::Items& items = decoding.kept->root().inside.value(QStringLiteral("tiles"))->items;
    EXPECT_EQ(items.size(), kCount - 1);
    const KeptFields::Node* kept = items.find(twice);
    ASSERT_TRUE(kept);
    // The score tells whose content was kept, as it equals the item's position: 39998 for the
    // later item, where 5 would mean that the earlier one had won.
    EXPECT_EQ(kept->unknown.value(QStringLiteral("laterField")).value(QStringLiteral("score")),
        PlistValue(qint64(kCount - 2)));
    qsizetype filled = 0;
    // Each entry must lie in the share that its key maps to. The share's number is taken from its
    // distance to the first share in memory, so the loop has to run by reference; a copy would
    // have an unrelated address.
    for (const KeptFields::Items::Share& share : items.shares()) {
        filled += share.size() > 0 ? 1 : 0;
        for (auto it = share.cbegin(); it != share.cend(); ++it)
            ASSERT_EQ(KeptFields::Items::shareOf(it.key()), size_t(&share - items.shares().data()));
    }
    // With this many ids no share may stay empty, which would mean that its part of the work was
    // lost.
    EXPECT_EQ(filled, qsizetype(KeptFields::Items::kShares));

    // The generic path's table, filled in one pass, gives the same file.
    const PlistValue raw = BinaryPlist::read(bytes);
    // Given the record from the direct decoding, so the two tables differ in how they were filled
    // and in nothing else.
    const std::shared_ptr<const KeptFields> generic = KeptFields::find(raw, decoding.data);
    ASSERT_TRUE(generic);
    ASSERT_TRUE(CatalogCodec::keepsInPlace(*generic));
    const QByteArray saved = CatalogCodec::encode(decoding.data, decoding.kept.get());
    ASSERT_FALSE(saved.isEmpty());
    // Bytes and not values, because both files come from the same encoder with the same record; a
    // difference can come only from the tables.
    EXPECT_TRUE(saved == CatalogCodec::encode(decoding.data, generic.get()));
    const PlistValue reread = BinaryPlist::read(saved);
    EXPECT_EQ(reread.value(QStringLiteral("laterSetting")), PlistValue(QStringLiteral("kept")));
    const PlistValue::Array savedTiles = reread.value(QStringLiteral("tiles")).toArray();
    ASSERT_EQ(savedTiles.size(), kCount);
    // Items 0, 3 and 39999 are multiples of three and carry the extra metadata key as well, while
    // 20000 has just laterField. Items 5 and 39998 are left out, as they share an id and so cannot
    // both get back their own content.
    for (qsizetype i : { qsizetype(0), qsizetype(3), kCount / 2, kCount - 1 })
        EXPECT_EQ(savedTiles[i], tiles[i]) << i;
}

// Every extended field set, each to a value of its own.
ExtendedMetadata everyExtendedField()
{
    ExtendedMetadata extended;
    // The field arrives as a type whose value is a constant, so the stored type is known when
    // compiling and one generic lambda serves all the fields.
    ExtendedMetadata::forEachField([&](auto field) {
        constexpr ExtendedField F = decltype(field)::value;
        using Stored = typename ExtendedFieldInfo<F>::Type;
        // Stays as it is for a stored type that no branch below matches, so a new type needs a
        // branch of its own to get a telling value. Most branches derive the value from the
        // field's number or key, so that two fields swapped by the codec would show. The 3 added
        // in the real branch keeps the divisor above zero, and its thirds and fifths have no exact
        // binary form, so they test that all bits survive.
        Stored value {};
        if constexpr (std::is_same_v<Stored, ExtendedFieldTypes::Text>)
            value = QString::fromUtf8(ExtendedFieldInfo<F>::key) + QStringLiteral(" ü");
        else if constexpr (std::is_same_v<Stored, ExtendedFieldTypes::Integer>)
            value = std::numeric_limits<qint64>::min() + int(F);
        else if constexpr (std::is_same_v<Stored, ExtendedFieldTypes::Real>)
            value = 1.0 / (int(F) + 3);
        else if constexpr (std::is_same_v<Stored, ExtendedFieldTypes::Flag>)
            value = int(F) % 2 == 0;
        else if constexpr (std::is_same_v<Stored, ExtendedFieldTypes::Date>)
            value = PlistDate { double(int(F)) };
        else if constexpr (std::is_same_v<Stored, ExtendedFieldTypes::List>)
            value = QStringList { QString::fromUtf8(ExtendedFieldInfo<F>::key) };
        else if constexpr (std::is_same_v<Stored, ExtendedFieldTypes::Texts>)
            value = QStringList { QStringLiteral("a"), QString() };
        else if constexpr (std::is_same_v<Stored, ExtendedFieldTypes::TextMap>)
            value = QMap<QString, QString> { { QStringLiteral("k"), QStringLiteral("v") } };
        else if constexpr (std::is_same_v<Stored, ExtendedFieldTypes::Places>)
            value = QList<ShownPlace> { ShownPlace {
                QStringLiteral("c"), {}, {}, QStringLiteral("NO"), {}, 2 } };
        extended.set<F>(value);
    });
    return extended;
}

TEST(CatalogCodecRoundTripTest, EveryExtendedFieldAndEveryRecordSurviveBothPaths)
{
    CatalogData data;
    // The length is given because the first byte is zero; without it the constructor would stop
    // there and make an empty array.
    data.accessRoots = QList<CatalogAccessRoot> { { QByteArray("\0\1", 2), QStringLiteral("/r") } };
    data.listColumns = QList<ListColumnSpec> { { QStringLiteral("name"), 120.5 } };
    data.hiddenLabelClasses = QList<qint64> { -1, 0, 7 };
    data.unreadAlertOffAt = -0.0;
    UnfinishedAdd add;
    add.sources = { { QStringLiteral("/in"), QByteArray("bm"), true, false } };
    add.started = PlistDate { -1.25 };
    data.unfinishedAdd = add;
    const ExtendedMetadata extended = everyExtendedField();
    CatalogTile tile;
    tile.id = QStringLiteral("A");
    tile.path = QStringLiteral("/a");
    AssetMetadata metadata;
    metadata.extendedMetadata = extended;
    metadata.xmpPacketBytes = 1;
    metadata.detailsPending = false;
    tile.metadata = metadata;
    tile.pendingEmbedFields = QStringList { QStringLiteral("label") };
    tile.noPicture = FileStamp { 0, 0 };
    data.tiles = QList<CatalogTile> { tile };
    data.formatVersion = 1;

    // Three crossings, as in the test above: new bytes read generically, new bytes read directly,
    // and the generic writer's bytes read directly.
    const QByteArray bytes = CatalogCodec::encode(data);
    EXPECT_TRUE(genericDecode(bytes) == data);
    EXPECT_TRUE(CatalogFormat::load(bytes).data == data);
    EXPECT_TRUE(CatalogFormat::load(BinaryPlist::write(data.toPlist())).data == data);
}

// Every kind of field the record has, at the root and in some of `count`
// items, and content of a newer version kept at each kind of place: the file
// is decoded as an opening decodes it.
CatalogCodec::Decoding everyKindOfField(int count)
{
    CatalogData data = manyItems(count);
    data.accessRoots = QList<CatalogAccessRoot> { { QByteArray("\0\1", 2), QStringLiteral("/r") } };
    data.listColumns = QList<ListColumnSpec> { { QStringLiteral("name"), 120.5 } };
    data.hiddenLabelClasses = QList<qint64> { -1, 0, 7 };
    data.infoPaneExpandedSections = QStringList { QStringLiteral("camera") };
    data.skippedFiles = QStringList { QStringLiteral("/x.tmp") };
    data.unreadAlertOffAt = -0.0;
    UnfinishedAdd add;
    add.sources = { { QStringLiteral("/in"), QByteArray("bm"), true, false } };
    add.started = PlistDate { -1.25 };
    data.unfinishedAdd = add;
    data.formatVersion = CatalogData::kFormatVersion;
    // Starts at 0, so even a record of one item has the full set of fields; 2001 items have it 21
    // times. The access through metadata needs no check, since manyItems gives each item its
    // metadata.
    for (int i = 0; i < count; i += 97) {
        CatalogTile& tile = (*data.tiles)[i];
        tile.metadata->extendedMetadata = everyExtendedField();
        tile.metadata->xmpPacketBytes = i;
        tile.metadata->detailsPending = true;
        tile.relocationDeclined = true;
        tile.needsEmbed = true;
        tile.pendingEmbedFields = QStringList { QStringLiteral("label"), QStringLiteral("rating") };
        tile.hidden = true;
        tile.editedCaption = QStringLiteral("caption %1").arg(i);
        tile.editedLocationShown
            = QList<ShownPlace> { ShownPlace { QStringLiteral("Oslo"), {}, {}, {}, {}, 1 } };
        tile.editedListFields
            = QMap<QString, QStringList> { { QStringLiteral("keywords"), { QStringLiteral("a") } } };
        tile.mediaKind = QStringLiteral("video");
        tile.editedOrientation = 6;
        tile.noPicture = FileStamp { 1.5, 2 };
        tile.sharpenPreview = true;
        tile.addStopped = true;
        tile.contentType = QStringLiteral("public.jpeg");
    }
    PlistValue::Dictionary root = data.toPlist().toDictionary();
    PlistValue::Array tiles = root.value(QStringLiteral("tiles")).toArray();
    // From here on the tree is changed, not the record. Every third item gets newer content, and
    // as 97 is not a multiple of three, some of the full items, such as 97, go without it while
    // others, such as 0 and 291, have both.
    for (qsizetype i = 0; i < tiles.size(); i += 3) {
        PlistValue::Dictionary tile = tiles[i].toDictionary();
        tile.insert(
            QStringLiteral("laterField"), PlistValue::Dictionary { { QStringLiteral("score"), qint64(i) } });
        PlistValue::Dictionary metadata = tile.value(QStringLiteral("metadata")).toDictionary();
        metadata.insert(QStringLiteral("laterFact"), QStringLiteral("fact %1").arg(i));
        tile.insert(QStringLiteral("metadata"), metadata);
        PlistValue::Dictionary edited = tile.value(QStringLiteral("editedFields")).toDictionary();
        // Goes in beside the edits that are there: item 0 keeps its title and gains laterEdit.
        edited.insert(QStringLiteral("laterEdit"), QStringLiteral("e"));
        tile.insert(QStringLiteral("editedFields"), edited);
        // Replaces the list instead of adding to it. Item 0 loses its label and rating names here
        // and is left with one that the record does not know, while item 97 keeps the two it was
        // given.
        tile.insert(QStringLiteral("pendingEmbedFields"), PlistValue::Array { QStringLiteral("laterName") });
        tiles[i] = tile;
    }
    root.insert(QStringLiteral("tiles"), tiles);
    root.insert(QStringLiteral("laterSetting"), QStringLiteral("kept"));
    BinaryPlist::View view;
    const QByteArray bytes = BinaryPlist::write(root);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that gives one back.
    EXPECT_TRUE(view.open(bytes));
    return CatalogCodec::decode(view);
}

// The pieces of one pass laid out in a file, each byte counted as it is given.
struct Laid {
    QByteArray bytes;
    // One counter for each byte of the file: 0 marks a gap and 2 an overlap, neither of which the
    // bytes alone would reliably show.
    std::vector<int> given;
    size_t largest = 0;
    size_t pieces = 0;
    // What the pass itself returned; false when the taker refused a piece.
    bool done = false;
};

Laid lay(const CatalogBytes& streamed)
{
    Laid laid;
    const quint64 size = streamed.size();
    laid.bytes = QByteArray(qsizetype(size), '\0');
    laid.given.assign(size, 0);
    // Pieces may come from several threads at once and in any order. Each is therefore placed by
    // its offset, and the lock covers the copy and the counters together.
    std::mutex guard;
    laid.done = streamed.handOut([&](quint64 at, const char* data, size_t length) {
        std::lock_guard lock(guard);
        // A piece that reaches past the announced size is refused before the copy, which would
        // otherwise write beyond the buffer. The refusal stops the pass and shows as done being
        // false.
        if (at + length > size)
            return false;
        std::memcpy(laid.bytes.data() + at, data, length);
        for (size_t i = 0; i < length; ++i)
            ++laid.given[at + i];
        laid.largest = std::max(laid.largest, length);
        ++laid.pieces;
        return true;
    });
    return laid;
}

// The streamed bytes are the whole encoder's, byte for byte, each byte handed
// out once in pieces no larger than asked (but for an item that will not
// split), at several sizes, with and without kept content, and again on a
// second pass.
TEST(CatalogCodecStreamedTest, TheStreamedFileIsTheWholeFileByteForByte)
{
    // From no items at all, through one, up to counts that are worth dividing among threads.
    for (int count : { 0, 1, 2001, 9000, 20000 }) {
        const CatalogCodec::Decoding decoding = everyKindOfField(count);
        ASSERT_EQ(decoding.outcome, CatalogCodec::Decoding::Outcome::decoded);
        ASSERT_TRUE(decoding.kept);
        ASSERT_TRUE(CatalogCodec::keepsInPlace(*decoding.kept));
        // The null stands for a save without kept content. It needs its type spelled out, since
        // both entries of the list must have the same one.
        for (const KeptFields* kept : { static_cast<const KeptFields*>(nullptr), decoding.kept.get() }) {
            const QByteArray whole = CatalogCodec::encode(decoding.data, kept);
            ASSERT_FALSE(whole.isEmpty());
            // Pieces of one byte force a split wherever one is possible, so what remains are the
            // units that do not split; the last size is the encoder's usual one.
            for (size_t pieceBytes : { size_t(1), size_t(4096), CatalogEncoder::kPieceBytes }) {
                SCOPED_TRACE(testing::Message()
                    << count << " items, kept " << bool(kept) << ", pieces of " << pieceBytes);
                const CatalogBytes streamed = CatalogEncoder::encodeStreamed(decoding.data, kept, pieceBytes);
                ASSERT_EQ(streamed.size(), quint64(whole.size()));
                // The second pass shows that handing out uses nothing up: the same object must be
                // able to give the same file again.
                for (int pass = 0; pass < 2; ++pass) {
                    const Laid laid = lay(streamed);
                    EXPECT_TRUE(laid.done);
                    EXPECT_TRUE(laid.bytes == whole);
                    // All counters being 1 means no gap and no overlap. The limit below allows for
                    // the list of items, with up to four bytes a reference: at 20000 items and
                    // pieces of one byte it is 4 * 20000 + 4096 = 84096, not 1 + 8192.
                    EXPECT_EQ(
                        std::count(laid.given.begin(), laid.given.end(), 1), qsizetype(laid.given.size()));
                    // An item's objects and the root's list of items are the largest that will not split.
                    EXPECT_LE(laid.largest, std::max<size_t>(pieceBytes + 8192, 4 * size_t(count) + 4096));
                    // With so small a limit no two items may share a piece, so there must be more
                    // pieces than items.
                    if (pieceBytes == 1 && count > 0) {
                        EXPECT_GT(laid.pieces, size_t(count));
                    }
                }
            }
        }
    }
    // The format's own entry: versions set, kept content put back.
    const CatalogCodec::Decoding decoding = everyKindOfField(3000);
    const Laid laid = lay(CatalogFormat::encodeStreamed(decoding.data, decoding.kept.get()));
    EXPECT_TRUE(laid.bytes == CatalogFormat::encode(decoding.data, decoding.kept.get()));
}

// Items made as they are written give the file of the record that holds
// them, with kept content the encoder puts back and with content restored
// into the whole file; the root's own list is not read.
TEST_F(CatalogCodecTest, ItemsMadeAsTheyAreWrittenGiveTheSameFile)
{
    for (const char* name : { "keptTile", "keptEditedPlace" }) {
        const CatalogFormat::Loaded loaded = CatalogFormat::load(fixture(QString::fromLatin1(name)));
        // Both are dereferenced further down, so the test stops here if either is missing.
        ASSERT_TRUE(loaded.kept && loaded.data.tiles) << name;
        CatalogData root = loaded.data;
        CatalogTile stray;
        stray.id = QStringLiteral("not read");
        stray.path = QStringLiteral("/stray.jpg");
        // A list that differs from the real one in both length and content, so reading it by
        // mistake would change the file.
        root.tiles = QList<CatalogTile> { stray };
        const CatalogBytes streamed
            = CatalogFormat::encodeStreamed(root, CatalogTileSource::of(*loaded.data.tiles), loaded.kept.get());
        const Laid laid = lay(streamed);
        EXPECT_TRUE(laid.done) << name;
        EXPECT_TRUE(laid.bytes == CatalogFormat::encode(loaded.data, loaded.kept.get())) << name;
    }
}

// A pass whose taker stops it ends without handing out the rest; kept
// content that cannot be written makes a size of 0 before anything is made.
TEST(CatalogCodecStreamedTest, AStoppedPassEndsAndAnUnwritableRecordHasNoSize)
{
    const CatalogData data = manyItems(20000);
    const CatalogBytes streamed = CatalogEncoder::encodeStreamed(data, nullptr, 512);
    // Makes sure that the file holds far more than one piece a thread, or stopping early would
    // prove little. Each item is well above 512 bytes: its path has a letter outside ASCII, so the
    // 200 filling characters alone take 400.
    ASSERT_GT(streamed.size(), quint64(20000) * 512);
    // Atomic because the taker is called from several threads, and here without a lock.
    std::atomic<int> given = 0;
    EXPECT_FALSE(streamed.handOut([&](quint64, const char*, size_t) {
        ++given;
        return false;
    }));
    // One piece a thread may be on its way when the first says stop.
    EXPECT_LE(given.load(), int(CatalogCodecRanges::threadsFor(20000)));

    KeptFields::Node root;
    // A value with nothing in it has no form in a plist, which makes the whole record impossible
    // to write.
    root.unknown.insert(QStringLiteral("broken"), PlistValue());
    const KeptFields unwritable(root, true);
    // The same failure told in two ways: the encoder answers with a size of 0, and the format's
    // entry turns that into an exception. The call to size() is inside the second check, so the
    // exception may come from either step.
    EXPECT_EQ(CatalogEncoder::encodeStreamed(data, &unwritable).size(), 0u);
    EXPECT_THROW(CatalogFormat::encodeStreamed(data, &unwritable).size(), CatalogFormat::EncodeError);
}

// Our bytes loaded by plistlib and written again by it.
const char* kRewrite = R"PY(
import plistlib, sys
root = plistlib.loads(sys.stdin.buffer.read())
assert len(root['tiles']) == int(sys.argv[1]), len(root['tiles'])
sys.stdout.buffer.write(plistlib.dumps(root, fmt=plistlib.FMT_BINARY))
)PY";

TEST(CatalogCodecRoundTripTest, PlistlibReadsOurBytesAndWeReadItsBytes)
{
    const CatalogData data = manyItems(4500);
    const QByteArray ours = CatalogFormat::encode(data);
    // The script stops with an error if the number of items is not the one it was given. It then
    // writes the tree anew with plistlib's own order of keys and objects, so records are compared
    // below and not bytes.
    const QByteArray theirs = test::runPython(QString::fromUtf8(kRewrite), { QStringLiteral("4500") }, ours);
    // Fails here with a clear cause if the script gave no output or something other than a plist.
    ASSERT_TRUE(BinaryPlist::looksBinary(theirs));
    CatalogData expected = data;
    // The versions were set by the encoding and are not in the original record, so the copy gets
    // them before the comparison.
    expected.schemaVersion = CatalogData::kSchemaVersion;
    expected.formatVersion = CatalogData::kFormatVersion;
    EXPECT_TRUE(CatalogFormat::load(theirs).data == expected);
    // Also sends a large file from a foreign writer through both paths; the cases from the script
    // have two items at most, apart from the one with a stray text in its list.
    expectSameOutcome(theirs, "plistlib");
}

} // namespace
} // namespace vt
