/*
 * Checks reading and writing of catalog files against Python's plistlib, so that the format is not
 * judged by the same code that produces it. A script run once for the suite writes a file per case
 * into a shared folder, and the tests load these by name. Reading takes two steps:
 * CatalogFormat::open judges the container and the version fields and hands on a raw tree, which
 * CatalogFormat::decode turns into CatalogData. For writing, encoded bytes go to a second script
 * that prints their keys and types. After set-up the folder is only read, so the tests do not
 * depend on their order.
 */
#include "catalog/CatalogFormat.h"
#include "Plistlib.h"
#include "platform/BinaryPlist.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace vt {
namespace {

// Writes, with plistlib, one file per case into the folder given as argument.
const char* kFixtures = R"PY(
import datetime, os, plistlib, sys
out = sys.argv[1]

def catalog():
    ext = {k: [] for k in ('keywords', 'creator', 'people', 'supplementalCategories', 'scenes', 'subjectCodes')}
    ext['keywords'] = ['sea', 'boat']
    ext['title'] = 'Harbour'
    return {
        'schemaVersion': 10,
        'accessRoots': [{'bookmark': b'\x00bm', 'path': '/photos'}],
        'tiles': [
            {'id': '0F9A2C1E-3B4D-4E5F-8A6B-7C8D9E0F1A2B', 'path': '/photos/a.jpg',
             'metadata': {'sizeBytes': 1234, 'typeDescription': 'JPEG image', 'pixelWidth': 40,
                          'pixelHeight': 30, 'extendedMetadata': ext,
                          'created': datetime.datetime(2020, 1, 2, 3, 4, 5)},
             'identity': {'volumeID': 'vol-1', 'fileID': 77},
             'label': 2, 'needsEmbed': True, 'pendingEmbedFields': ['label', 'rating'],
             'editedRating': 4, 'editedCaption': 'Boats', 'editedFields': {'title': 'T'},
             'editedLocationShown': [{'city': 'Bergen', 'origin': 0}],
             'editedListFields': {'keywords': ['k1']},
             'fileStamp': {'modified': 1600000000.25, 'size': 1234},
             'editedOrientation': 6, 'sharpenPreview': True, 'contentType': 'jpeg'},
            {'id': 'B2C3D4E5-0000-4000-8000-000000000001', 'path': '/photos/b.mov', 'mediaKind': 'video',
             'hidden': True, 'relocationDeclined': True, 'addStopped': True,
             'noPicture': {'modified': 1.5, 'size': 9}},
        ],
        'sortFieldRaw': 'name', 'sortAscending': False,
        'lastSortFieldRaw': 'size', 'lastSortAscending': True,
        'viewModeRaw': 'list',
        'windowFrame': [10.0, 20.0, 800.0, 600.0], 'windowDisplayUUID': 'DISPLAY-1',
        'windowDisplayFrame': [0.0, 0.0, 1920.0, 1080.0],
        'thumbnailSize': 300.0, 'listSizeRaw': 'medium',
        'listColumns': [{'id': 'name', 'width': 200.0}, {'id': 'size', 'width': 80.0}],
        'infoPaneWidth': 290.0, 'infoPaneTabOffset': 12.0, 'infoPaneExpandedSections': ['File', 'GPS'],
        'catalogID': 'CAT-1', 'tileDetails': 65537, 'tileTextSizeRaw': 'large',
        'skippedFiles': ['x.bin'], 'skippedAlertOff': True, 'unreadAlertOffAt': 1700000000.5,
        'leftOutFiles': ['/photos/y.tmp'], 'hiddenLabelClasses': [0, 3],
        'unfinishedAdd': {'sources': [{'path': '/in', 'bookmark': b'bk', 'isFolder': True, 'done': False}],
                          'added': 3, 'total': 10, 'started': datetime.datetime(2024, 5, 6, 7, 8, 9)},
        'formatVersion': 1,
    }

def write(name, value, fmt=plistlib.FMT_BINARY):
    with open(os.path.join(out, name), 'wb') as f:
        f.write(plistlib.dumps(value, fmt=fmt, sort_keys=False))

def raw(name, data):
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)

def variant(name, drop=(), **changes):
    c = catalog()
    for k in drop:
        del c[k]
    c.update(changes)
    write(name, c)

write('current', catalog())
write('xml', catalog(), plistlib.FMT_XML)
write('rootArray', [catalog()])
write('rootString', 'catalog')
write('rootNumber', 10)
raw('empty', b'')
raw('garbage', b'not a property list at all')
raw('brokenXml', b'<?xml version="1.0"?><plist><dict><key>a</key>')
raw('truncated', plistlib.dumps(catalog(), fmt=plistlib.FMT_BINARY)[:-20])
for v, name in ((2, 'format2'), (57, 'format57'), (0, 'format0'), (-3, 'formatMinus3'),
                (True, 'formatTrue'), ('1', 'formatText'), (2.7, 'formatReal')):
    variant(name, formatVersion=v)
newer = catalog()
newer['formatVersion'] = 3
newer['futureSetting'] = {'nested': [1, 2]}
newer['tiles'][0]['futureFlag'] = True
write('format3Unknown', newer)
for v, name in ((10, 'schema10'), (9, 'schema9'), (0, 'schema0'), (-1, 'schemaMinus1'), (11, 'schema11'),
                (1000, 'schema1000'), (True, 'schemaTrue'), ('10', 'schemaText')):
    variant(name, drop=('formatVersion',), schemaVersion=v)
variant('schemaMissing', drop=('formatVersion', 'schemaVersion'))
variant('formatWithoutSchema', drop=('schemaVersion',))
variant('format2OldSchema', formatVersion=2, schemaVersion=4)
bad = catalog(); bad['tiles'][0]['label'] = 'red'; write('labelText', bad)
variant('noViewMode', drop=('viewModeRaw',))
variant('noSortAscending', drop=('sortAscending',))
bad = catalog(); del bad['tiles'][1]['id']; write('tileWithoutId', bad)
bad = catalog(); del bad['tiles'][1]['path']; write('tileWithoutPath', bad)
)PY";

// Keeps the fixture folder in a static member, so Python runs once for the suite and not before
// each test. The helpers turn results and exceptions into short strings, which lets the tests be
// plain tables of file name and expected text.
class CatalogFormatTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder has to exist first, since its path is the argument that tells the script
        // where to write.
        s_folder = new test::TempFolder;
        test::runPython(QString::fromUtf8(kFixtures), { s_folder->path() });
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        // GoogleTest can run set-up and tear-down again in the same process when tests are
        // repeated, so no stale pointer is left between rounds.
        s_folder = nullptr;
    }

    // A missing file must be reported here: reading it yields no bytes, which the open check calls
    // "damaged", so a misspelt name could otherwise pass in a case that expects just that. EXPECT
    // is used because GoogleTest's ASSERT macros cannot be used in a function that returns a
    // value.
    static QByteArray fixture(const char* name)
    {
        QFile file(s_folder->file(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    }

    // The verdict of the open check: "current", "newer N" or the error's kind.
    static std::string verdict(const QByteArray& bytes)
    {
        // A newer file is a normal result of open, while older, old-format and damaged files
        // arrive as exceptions; both routes end in one string.
        try {
            const CatalogFormat::Opened opened = CatalogFormat::open(bytes);
            if (opened.opening.kind == CatalogFormat::Opening::Kind::current)
                return "current";
            // The number is the version as open understood it: format57 gives "newer 57", and the
            // real 2.7 in formatReal gives "newer 2", with its fraction dropped.
            return "newer " + std::to_string(opened.opening.version);
        } catch (const CatalogError& error) {
            // There is no default branch. A kind not listed here falls through to the "?" at the
            // end, which no table expects, so it shows up as a failure.
            switch (error.kind()) {
            case CatalogError::olderVersion:
                return "olderVersion";
            case CatalogError::oldFormat:
                return "oldFormat";
            case CatalogError::damaged:
                return "damaged";
            }
        }
        return "?";
    }

    // The open check and decoding together, as a reader runs them.
    static std::string readVerdict(const QByteArray& bytes)
    {
        std::string first = verdict(bytes);
        // Only bytes that open accepted go on to decoding. Searching with rfind from position 0
        // can match at the very start only, so this is a "starts with" test.
        if (first != "current" && first.rfind("newer", 0) != 0)
            return first;
        try {
            // The file is opened a second time because verdict returns only text, not the raw
            // tree. The decoded record is dropped; what counts is whether decode throws.
            CatalogFormat::decode(CatalogFormat::open(bytes).raw);
            return first;
        } catch (const CatalogError& error) {
            // Damaged is the one kind that decode is expected to report; any other becomes "?" and
            // fails the table.
            return error.kind() == CatalogError::damaged ? "damaged" : "?";
        }
    }

    // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
    static test::TempFolder* s_folder;
};

test::TempFolder* CatalogFormatTest::s_folder = nullptr;

// Covers the container first. Well-formed XML is "oldFormat", but XML that breaks off is
// "damaged", and so is a valid property list whose root is not a dictionary. The truncated file
// lacks its last 20 bytes, which cuts into the 32-byte trailer at the end of a binary property
// list.
TEST_F(CatalogFormatTest, OpenCheckVerdicts)
{
    // If formatVersion is present, it decides alone: format 2 with schema 4 is "newer 2", not
    // "olderVersion", and format 1 without a schema is "current". Only without it does
    // schemaVersion count: 10 is current, 9, 0 and -1 are older, 11 and 1000 are damaged. A
    // boolean or a text is damaged in either field, so true must not pass as version 1.
    const std::pair<const char*, const char*> cases[] = {
        { "current", "current" },
        { "xml", "oldFormat" },
        { "rootArray", "damaged" },
        { "rootString", "damaged" },
        { "rootNumber", "damaged" },
        { "empty", "damaged" },
        { "garbage", "damaged" },
        { "brokenXml", "damaged" },
        { "truncated", "damaged" },
        { "format2", "newer 2" },
        { "format57", "newer 57" },
        { "format0", "damaged" },
        { "formatMinus3", "damaged" },
        { "formatTrue", "damaged" },
        { "formatText", "damaged" },
        { "formatReal", "newer 2" },
        { "format2OldSchema", "newer 2" },
        { "schema10", "current" },
        { "schema9", "olderVersion" },
        { "schema0", "olderVersion" },
        { "schemaMinus1", "olderVersion" },
        { "schema11", "damaged" },
        { "schema1000", "damaged" },
        { "schemaTrue", "damaged" },
        { "schemaText", "damaged" },
        { "schemaMissing", "damaged" },
        { "formatWithoutSchema", "current" },
    };
    // The verdict is a std::string, so it is compared with the expected C string by content and
    // not by address.
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(verdict(fixture(name)), expected) << name;
}

// Shows which faults get past the open check and are found by decode alone. formatWithoutSchema
// opens as current but fails because the record requires schemaVersion; formatReal opens as "newer
// 2" but fails because a real is not accepted for formatVersion. Unknown keys do no harm:
// format3Unknown has them in the root and in a tile and still decodes.
TEST_F(CatalogFormatTest, DecodingFailuresAreDamaged)
{
    const std::pair<const char*, const char*> cases[] = {
        { "current", "current" },
        { "format3Unknown", "newer 3" },
        { "formatWithoutSchema", "damaged" },
        { "formatReal", "damaged" },
        { "labelText", "damaged" },
        { "noViewMode", "damaged" },
        { "noSortAscending", "damaged" },
        { "tileWithoutId", "damaged" },
        { "tileWithoutPath", "damaged" },
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(readVerdict(fixture(name)), expected) << name;
}

// Compares with values typed into the Python script. A key name misspelt in the same way for
// reading and writing would survive a round trip, but not this test.
TEST_F(CatalogFormatTest, CatalogWrittenByPlistlibDecodesEveryKey)
{
    const CatalogData data = CatalogFormat::decode(CatalogFormat::open(fixture("current")).raw);
    // Optionals such as this one are asserted before use, so a lost key ends the test instead of
    // reading from an empty optional.
    ASSERT_TRUE(data.accessRoots);
    // The bookmark starts with a NUL byte, so the length 3 is needed; taken as a C string it would
    // be empty.
    EXPECT_EQ(data.accessRoots->at(0).bookmark, QByteArray("\0bm", 3));
    ASSERT_TRUE(data.tiles);
    ASSERT_EQ(data.tiles->size(), 2);
    const CatalogTile& photo = data.tiles->at(0);
    EXPECT_EQ(photo.id, QStringLiteral("0F9A2C1E-3B4D-4E5F-8A6B-7C8D9E0F1A2B"));
    ASSERT_TRUE(photo.metadata);
    EXPECT_EQ(photo.metadata->sizeBytes, 1234);
    ASSERT_TRUE(photo.metadata->extendedMetadata);
    EXPECT_EQ(photo.metadata->extendedMetadata->keywords(), (QStringList { "sea", "boat" }));
    EXPECT_EQ(photo.identity->fileID, 77u);
    EXPECT_EQ(photo.label, 2);
    EXPECT_EQ(photo.pendingEmbedFields, (QStringList { "label", "rating" }));
    EXPECT_EQ(photo.editedLocationShown->at(0).city, QStringLiteral("Bergen"));
    EXPECT_EQ(photo.editedListFields->value(QStringLiteral("keywords")), QStringList { "k1" });
    // The quarter second must come back exactly. It fits a double at this size, but a float would
    // lose it and some of the whole seconds' digits.
    EXPECT_EQ(photo.fileStamp, (FileStamp { 1600000000.25, 1234 }));
    EXPECT_EQ(photo.editedOrientation, 6);
    // The second tile carries optional keys that the first one lacks, such as mediaKind, hidden
    // and noPicture.
    const CatalogTile& movie = data.tiles->at(1);
    EXPECT_EQ(movie.mediaKind, QStringLiteral("video"));
    EXPECT_EQ(movie.hidden, true);
    EXPECT_EQ(movie.noPicture, (FileStamp { 1.5, 9 }));
    EXPECT_EQ(data.sortFieldRaw, QStringLiteral("name"));
    EXPECT_FALSE(data.sortAscending);
    EXPECT_EQ(data.windowFrame, (QList<double> { 10, 20, 800, 600 }));
    EXPECT_EQ(data.listColumns->size(), 2);
    EXPECT_EQ(data.tileDetails, 65537);
    EXPECT_EQ(data.unreadAlertOffAt, 1700000000.5);
    EXPECT_EQ(data.hiddenLabelClasses, (QList<qint64> { 0, 3 }));
    ASSERT_TRUE(data.unfinishedAdd);
    EXPECT_EQ(data.unfinishedAdd->sources.at(0).bookmark, QByteArray("bk"));
    EXPECT_EQ(data.unfinishedAdd->total, 10);
    // The script's datetime has no time zone and plistlib writes it out as UTC, so the expected
    // value is built in UTC. With local time the result would depend on the machine's zone.
    EXPECT_EQ(data.unfinishedAdd->started.toDateTime(),
        QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), QTimeZone::utc()));
    EXPECT_EQ(data.formatVersion, 1);
}

// Fixes the exact wording, so a change to one of these messages has to be made here as well.
TEST_F(CatalogFormatTest, ErrorTexts)
{
    EXPECT_EQ(CatalogError(CatalogError::oldFormat).description(),
        QStringLiteral("This catalog was made by a test version of Vantorelle and cannot be opened."));
    EXPECT_EQ(CatalogError(CatalogError::olderVersion).recoverySuggestion(),
        QStringLiteral("The file has not been changed."));
    EXPECT_EQ(CatalogError(CatalogError::damaged).description(),
        QStringLiteral("This catalog cannot be opened because it is damaged."));
    // Only this sentence is fixed; the rest of the suggestion may change without failing the test.
    EXPECT_TRUE(CatalogError(CatalogError::damaged)
                    .recoverySuggestion()
                    .contains(QStringLiteral(
                        "If you have a backup (for example, on a backup drive), open that instead.")));
    // Two separately built errors of the same kind must be equal, so the comparison goes by
    // content and not by identity.
    EXPECT_EQ(CatalogError(CatalogError::damaged), CatalogError(CatalogError::damaged));
    EXPECT_FALSE(CatalogError(CatalogError::damaged) == CatalogError(CatalogError::oldFormat));
}

// Prints every key of the root and of each tile with its plistlib type, sorted.
const char* kDescribe = R"PY(
import datetime, plistlib, sys
def kind(v):
    if isinstance(v, bool): return 'bool'
    if isinstance(v, int): return 'int'
    if isinstance(v, float): return 'real'
    if isinstance(v, str): return 'string'
    if isinstance(v, bytes): return 'data'
    if isinstance(v, datetime.datetime): return 'date'
    if isinstance(v, list): return 'array(' + ','.join(sorted({kind(e) for e in v})) + ')'
    if isinstance(v, dict): return 'dict'
    return type(v).__name__
data = sys.stdin.buffer.read()
assert data.startswith(b'bplist00')
root = plistlib.loads(data)
for k in sorted(root): print(k, kind(root[k]), sep='=')
for i, t in enumerate(root.get('tiles', [])):
    for k in sorted(t): print('tile%d.%s' % (i, k), kind(t[k]), sep='=')
if 'unfinishedAdd' in root:
    for k in sorted(root['unfinishedAdd']): print('unfinishedAdd.' + k, kind(root['unfinishedAdd'][k]), sep='=')
print('schemaVersion:', root['schemaVersion'], 'formatVersion:', root.get('formatVersion'))
)PY";

// Compares the complete listing, so an added key, a lost key or a changed type all fail. The
// script asks for bool before int, because Python's bool is a subclass of int and flags would
// otherwise print as int. For a list it prints the set of element types: windowFrame gives
// array(real), and one integer among its numbers would turn that into array(int,real).
TEST_F(CatalogFormatTest, OurFileReadsBackInPlistlibWithExactKeysAndTypes)
{
    CatalogData data = CatalogFormat::decode(CatalogFormat::open(fixture("current")).raw);
    // The version fields are deliberately set wrong. The last expected line still reads 10 and 1,
    // so encode writes its own versions whatever the record holds.
    data.schemaVersion = 3;
    data.formatVersion.reset();
    CatalogTile bare;
    bare.id = QStringLiteral("C0000000-0000-4000-8000-000000000000");
    bare.path = QStringLiteral("/photos/c.png");
    // Becomes tile2, for which only id and path are expected: unset optionals must not appear in
    // the file as defaults.
    data.tiles->append(bare);
    const QByteArray bytes = CatalogFormat::encode(data);
    const QString printed = QString::fromUtf8(test::runPython(QString::fromUtf8(kDescribe), {}, bytes));
    // Follows the script's order: root keys, tiles, the keys of unfinishedAdd, then the versions,
    // sorted within each group. Whole numbers such as the width 290.0 must stay real. The text
    // ends with a line break because Python's print adds one, so the closing delimiter has to stay
    // on its own line.
    const QString expected = QStringLiteral(R"(accessRoots=array(dict)
catalogID=string
formatVersion=int
hiddenLabelClasses=array(int)
infoPaneExpandedSections=array(string)
infoPaneTabOffset=real
infoPaneWidth=real
lastSortAscending=bool
lastSortFieldRaw=string
leftOutFiles=array(string)
listColumns=array(dict)
listSizeRaw=string
schemaVersion=int
skippedAlertOff=bool
skippedFiles=array(string)
sortAscending=bool
sortFieldRaw=string
thumbnailSize=real
tileDetails=int
tileTextSizeRaw=string
tiles=array(dict)
unfinishedAdd=dict
unreadAlertOffAt=real
viewModeRaw=string
windowDisplayFrame=array(real)
windowDisplayUUID=string
windowFrame=array(real)
tile0.contentType=string
tile0.editedCaption=string
tile0.editedFields=dict
tile0.editedListFields=dict
tile0.editedLocationShown=array(dict)
tile0.editedOrientation=int
tile0.editedRating=int
tile0.fileStamp=dict
tile0.id=string
tile0.identity=dict
tile0.label=int
tile0.metadata=dict
tile0.needsEmbed=bool
tile0.path=string
tile0.pendingEmbedFields=array(string)
tile0.sharpenPreview=bool
tile1.addStopped=bool
tile1.hidden=bool
tile1.id=string
tile1.mediaKind=string
tile1.noPicture=dict
tile1.path=string
tile1.relocationDeclined=bool
tile2.id=string
tile2.path=string
unfinishedAdd.added=int
unfinishedAdd.sources=array(dict)
unfinishedAdd.started=date
unfinishedAdd.total=int
schemaVersion: 10 formatVersion: 1
)");
    EXPECT_EQ(printed, expected);
}

// An empty list and an unset one are different states and must stay so in the file: the first is
// stored as an empty array, the second as no key at all.
TEST_F(CatalogFormatTest, EmptyAndUnsetTileListsAreStoredApart)
{
    CatalogData data;
    data.tiles = QList<CatalogTile> {};
    // Reads the tree directly instead of through decode, so the test sees what was really stored.
    PlistValue root = BinaryPlist::read(CatalogFormat::encode(data));
    ASSERT_TRUE(root.value(QStringLiteral("tiles")).isArray());
    EXPECT_TRUE(root.value(QStringLiteral("tiles")).toArray().isEmpty());
    // Resetting the optional unsets the list, whereas assigning an empty list would keep the key.
    data.tiles.reset();
    root = BinaryPlist::read(CatalogFormat::encode(data));
    EXPECT_FALSE(root.contains(QStringLiteral("tiles")));
    // A catalog without the tiles key is still a valid current file.
    EXPECT_EQ(verdict(CatalogFormat::encode(data)), "current");
}

// Begins with a file from plistlib, then decodes, encodes and decodes again. The fixture already
// has schema 10 and format 1, the versions encode writes, so those fields do not make the two
// records differ. Only known fields are compared; keys that CatalogData does not hold are outside
// this test.
TEST_F(CatalogFormatTest, AReadAndWriteKeepsEveryKnownValue)
{
    const CatalogData data = CatalogFormat::decode(CatalogFormat::open(fixture("current")).raw);
    const CatalogData again = CatalogFormat::decode(CatalogFormat::open(CatalogFormat::encode(data)).raw);
    EXPECT_EQ(again, data);
}

} // namespace
} // namespace vt
