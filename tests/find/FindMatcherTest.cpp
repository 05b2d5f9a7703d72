/*
 * Checks which items a typed query finds, from the query's text to the yes or no of the match.
 * Most tests go through found(), which parses the query, builds the complete record of one
 * in-memory item and matches the two under the fields of a Search in choice. The last two tests
 * compare whole runs instead: they collect the ids whose complete records match and expect
 * FindRun::match to give the same set, first without an index and then through one that is kept
 * while items and edits change. The fixture sets the default locale of the process, so the tests
 * here have to use it.
 */
#include "FindItems.h"

#include "find/FindIndex.h"
#include "find/FindMatcher.h"
#include "find/FindQuery.h"
#include "find/FindRecords.h"
#include "find/FindRun.h"
#include "find/FindSearchIns.h"
#include "library/EditSnapshot.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace vt {
namespace {

// Answers for one item the long way: a complete record is built whatever the query asks for, so no
// shortcut of a run can affect the result. The parse hint is dropped, and a query that could not
// be read as typed is still matched by the tree the parser made of it. The pending flag goes
// straight to the record, since it comes from the caller and not from the item.
bool found(const QString& query, const ImageAsset& item, FindSearchIn in = FindSearchIn::all,
    bool matchCase = false, const EditSnapshot& edits = EditSnapshot::noEdits(), bool pending = false)
{
    const FindQuery::Parsed parsed = FindQuery::parse(query, matchCase);
    const FindRecord record = FindRecords::build(item, edits, {}, pending);
    return FindQuery::matches(parsed.node, record, FindSearchIns::keys(in));
}

// Each item made here has the path /p/a.jpg, and its name and folder are texts that
// FindSearchIn::all searches too. A query expected to fail must not occur in that path, or the
// title would no longer decide the result.
ImageAsset titled(const QString& title)
{
    return test::findItem(
        QStringLiteral("/p/a.jpg"), [&](AssetMetadata&, ExtendedMetadata& e) { e.setTitle(title); });
}

// Query and title are UTF-8 bytes, decoded with fromUtf8 in the loop; reading them as Latin-1
// would split é or a full-width letter into several characters.
struct TextCase {
    const char* query;
    const char* title;
    bool matchCase;
    bool expected;
};

// Numbers in queries are read by the default locale: FindQueryTest gets 15 from a quoted 1,5 under
// the C locale and 1.5 under the German one. Fixing the locale before each test keeps results the
// same on every machine, and TearDown sets the system locale for tests that follow in the process.
class FindMatcherTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

// Accents and character widths are folded in both modes, letter case only without Match Case. So
// with Match Case Cafe finds Café but not full-width ＣＡＦＥ, which folds to CAFE and then differs in
// case. A star may span several characters and a question mark exactly one, but neither crosses a
// space: c*t finds cobalt and not can t.
TEST_F(FindMatcherTest, TextsFoldAccentsWidthsAndCase)
{
    // Plain words match inside longer words, so tent finds content. A quoted phrase needs a word
    // boundary at both ends: it finds tent-pole but neither tents nor content. Its space stands
    // for a run of white space, so red barn is found across three spaces or a line break, but not
    // in redbarn. The dot in a.b is a literal dot.
    const TextCase cases[] = {
        { "cafe", "Café", false, true }, { "cafe", "CAFE", false, true }, { "cafe", "ＣＡＦＥ", false, true },
        { "ＣＡＦＥ", "cafe", false, true }, { "CAFÉ", "café", false, true }, { "Cafe", "Café", true, true },
        { "Cafe", "cafe", true, false }, { "Cafe", "ＣＡＦＥ", true, false },
        { "CAFE", "ＣＡＦＥ", true, true }, { "strasse", "Straße", false, true },
        { "STRASSE", "straße", false, true }, { "Straße", "STRASSE", false, true },
        { "tent", "content", false, true }, { "tent", "Tent", false, true },
        { "\"tent\"", "tent", false, true }, { "\"tent\"", "tent-pole", false, true },
        { "\"tent\"", "Tent", false, true }, { "\"tent\"", "tents", false, false },
        { "\"tent\"", "content", false, false }, { "\"red barn\"", "red   barn", false, true },
        { "\"red barn\"", "red\nbarn", false, true }, { "\"red barn\"", "redbarn", false, false },
        { "\"a.b\"", "axb", false, false }, { "\"a.b\"", "the a.b file", false, true },
        { "-\"tent\"", "content", false, true }, { "-tent", "content", false, false },
        { "ca*", "cat", false, true }, { "ca*", "scat", false, true }, { "ca*", "cathedral", false, true },
        { "c*t", "cat", false, true }, { "c*t", "cobalt", false, true }, { "c*t", "can t", false, false },
        { "c?t", "cat", false, true }, { "c?t", "ct", false, false }, { "c?t", "c t", false, false },
        { "*", "anything", false, true }, { "cat dog", "dog and cat", false, true },
        { "cat dog", "cat", false, false }, { "cat OR dog", "a dog", false, true },
        { "(cat OR dog) -bird", "dog bird", false, false },
        { "(cat", "a (cat here", false, true }, // read as text: brackets are characters
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(found(QString::fromUtf8(c.query), titled(QString::fromUtf8(c.title)), FindSearchIn::all,
                      c.matchCase),
            c.expected)
            << c.query << " in " << c.title << (c.matchCase ? " (match case)" : "");
}

TEST_F(FindMatcherTest, AStarMatchesOnlyItemsWithSomeText)
{
    // Made without a setter function, so the title stays unset and the star has nothing to match
    // when titles alone are searched.
    const ImageAsset bare = test::findItem(QStringLiteral("/p/a.jpg"));
    EXPECT_TRUE(found(QStringLiteral("*"), bare)); // its name and folder are texts
    EXPECT_FALSE(found(QStringLiteral("*"), bare, FindSearchIn::title));
}

// A field term brings its own fields and ignores the Search in choice: with titles searched,
// holiday is not found but keyword:holiday is.
TEST_F(FindMatcherTest, SearchInScopesPlainWordsOnly)
{
    const ImageAsset item
        = test::findItem(QStringLiteral("/trip/beach.jpg"), [](AssetMetadata&, ExtendedMetadata& e) {
              e.setTitle(QStringLiteral("Sunset"));
              e.setKeywords({ QStringLiteral("holiday") });
              e.setVideoCodec(QStringLiteral("h264"));
          });
    EXPECT_TRUE(found(QStringLiteral("sunset"), item, FindSearchIn::title));
    EXPECT_FALSE(found(QStringLiteral("holiday"), item, FindSearchIn::title));
    EXPECT_TRUE(found(QStringLiteral("keyword:holiday"), item, FindSearchIn::title));
    EXPECT_TRUE(found(QStringLiteral("beach"), item, FindSearchIn::name));
    EXPECT_TRUE(found(QStringLiteral("trip"), item, FindSearchIn::folder));
    EXPECT_FALSE(found(QStringLiteral("trip"), item, FindSearchIn::name));
    // The codec is not among the fields a plain word searches, not even under FindSearchIn::all;
    // it takes the prefix to reach it.
    EXPECT_TRUE(found(QStringLiteral("codec:h264"), item));
    EXPECT_FALSE(found(QStringLiteral("h264"), item));
}

TEST_F(FindMatcherTest, PositionsAsWordsAndAsFieldTerms)
{
    // 48.856613 is 48° and 51.4′, and 2.352222 is 2° and 21.1′, so the query with 51′ and 21′
    // matches and the one with 22′ does not.
    const ImageAsset paris
        = test::findItem(QStringLiteral("/p/paris.jpg"), [](AssetMetadata&, ExtendedMetadata& e) {
              e.setLatitude(48.856613);
              e.setLongitude(2.352222);
          });
    // A negative latitude answers to S, and its number is compared without the sign, so gps:33.9
    // finds -33.9. The positive longitude is east, which is why gps:W must fail.
    const ImageAsset south
        = test::findItem(QStringLiteral("/p/s.jpg"), [](AssetMetadata&, ExtendedMetadata& e) {
              e.setLatitude(-33.9);
              e.setLongitude(18.4);
          });
    // One coordinate alone does not make a position, so this item answers to gps:no.
    const ImageAsset latOnly = test::findItem(
        QStringLiteral("/p/l.jpg"), [](AssetMetadata&, ExtendedMetadata& e) { e.setLatitude(1.0); });
    EXPECT_TRUE(found(QStringLiteral("48.85N"), paris));
    // A position among plain words is looked for under FindSearchIn::all, but not when titles
    // alone are searched.
    EXPECT_FALSE(found(QStringLiteral("48.85N"), paris, FindSearchIn::title));
    EXPECT_TRUE(found(QStringLiteral("48°51′N 2°21′E"), paris));
    EXPECT_FALSE(found(QStringLiteral("48°51′N 2°22′E"), paris));
    EXPECT_TRUE(found(QStringLiteral("gps:48.85"), paris));
    EXPECT_TRUE(found(QStringLiteral("gps:48.8566"), paris));
    // More decimals than a value is written with still find it.
    EXPECT_TRUE(found(QStringLiteral("gps:48.8566130"), paris));
    EXPECT_TRUE(found(QStringLiteral("gps:48.85661300001"), paris));
    EXPECT_FALSE(found(QStringLiteral("gps:48.8567"), paris));
    EXPECT_TRUE(found(QStringLiteral("gps:N"), paris));
    EXPECT_FALSE(found(QStringLiteral("gps:S"), paris));
    EXPECT_TRUE(found(QStringLiteral("gps:W"), south) == false);
    EXPECT_TRUE(found(QStringLiteral("gps:S"), south));
    EXPECT_TRUE(found(QStringLiteral("gps:33.9"), south));
    // After gps: both numbers join into one value, as PositionsTypedAsSeveralWords in
    // FindQueryTest shows. That value describes a single coordinate and not a pair of latitude and
    // longitude, so nothing matches.
    EXPECT_FALSE(found(QStringLiteral("gps:48.85 2.35"), paris));
    EXPECT_TRUE(found(QStringLiteral("gps:yes"), paris));
    EXPECT_TRUE(found(QStringLiteral("gps:no"), latOnly));
    EXPECT_FALSE(found(QStringLiteral("gps:yes"), latOnly));
}

// Positions typed as plain words, as the user guide and the find's help write
// them: each finds the items at that position and not the others.
TEST_F(FindMatcherTest, PositionsTypedAsPlainWordsFindWhatTheySay)
{
    const auto at = [](const char* name, double latitude, double longitude) {
        return test::findItem(QString::fromLatin1(name), [=](AssetMetadata&, ExtendedMetadata& e) {
            e.setLatitude(latitude);
            e.setLongitude(longitude);
        });
    };
    // Tower and centre share 48°51′ of latitude, so a query with no more detail than that finds
    // both. Seconds, further decimals or the longitude tell them apart: 0.856613° is 51′23.8″,
    // found as 24″, while the tower lies at 51′30″.
    const ImageAsset tower = at("/p/tower.jpg", 48.858405, 2.294497);
    const ImageAsset centre = at("/p/centre.jpg", 48.856613, 2.352222);
    // Two southern items, one east and one west, so that a mistaken sign or hemisphere shows up as
    // a false match.
    const ImageAsset cape = at("/p/cape.jpg", -33.9249, 18.4241);
    const ImageAsset south = at("/p/south.jpg", -16.500413, -68.150004);
    // One flag per item, so each query is also checked for what it must leave out.
    struct Case {
        const char* query;
        bool tower, centre, cape, south;
    };
    // Typed decimals need not be the rounded value: 2.2944 E finds the tower at 2.294497, which
    // rounds to 2.2945. Bare numbers beside a hemisphere read as degrees and then minutes, so 48
    // 51 N means 48°51′N.
    const Case cases[] = {
        { "48.8584 N", true, false, false, false },
        { "48.85 N", true, true, false, false },
        { "N 48.85", true, true, false, false },
        { "48.85 S", false, false, false, false },
        { "16.5004 S", false, false, false, true },
        { "16.5004 N", false, false, false, false },
        { "2.29 E", true, false, false, false },
        { "2.29 W", false, false, false, false },
        { "48.8584 N 2.2944 E", true, false, false, false },
        { "48.85 N 2.35 E", false, true, false, false },
        { "48°51′24″N", false, true, false, false },
        { "48.8566 N", false, true, false, false },
        { "N48 51", true, true, false, false },
        { "N 48 51", true, true, false, false },
        { "48 51 N", true, true, false, false },
        { "2.35E", false, true, false, false },
        { "2.35 E", false, true, false, false },
        { "-33.9", false, false, true, false },
        { "-68.15", false, false, false, true },
        { "-33.9 18.4E", false, false, true, false },
        { "48.85N", true, true, false, false },
        { "48°51′N 2°21′E", false, true, false, false },
        { "48°N 51", true, true, false, false },
        // Without a hemisphere or sign a number is only text.
        { "48.85", false, false, false, false },
        { "48 51", false, false, false, false },
    };
    for (const Case& c : cases) {
        // The four checks below carry no message of their own, so this trace is what names the
        // query when one fails.
        SCOPED_TRACE(c.query);
        const QString query = QString::fromUtf8(c.query);
        EXPECT_EQ(found(query, tower), c.tower);
        EXPECT_EQ(found(query, centre), c.centre);
        EXPECT_EQ(found(query, cape), c.cape);
        EXPECT_EQ(found(query, south), c.south);
    }
    // The sign of a decimal number only: -cat and -2019 still leave words out.
    const ImageAsset year = titled(QStringLiteral("2019"));
    EXPECT_FALSE(found(QStringLiteral("-2019"), year));
    // This item has no position, so -33.9 is found as text in the title, sign included.
    EXPECT_TRUE(found(QStringLiteral("-33.9"), titled(QStringLiteral("at -33.9 today"))));
}

struct FieldCase {
    const char* query;
    bool expected;
};

TEST_F(FindMatcherTest, NumbersDatesAndFixedValues)
{
    const ImageAsset photo
        = test::findItem(QStringLiteral("/p/a.jpg"), [](AssetMetadata& f, ExtendedMetadata& e) {
              // Without a unit, sizes count in megabytes of 1,000,000 bytes, so this is exactly 5:
              // size:5 and the ranges that end or start at 5 match, while size>5 does not. 5001KB
              // is 5.001 MB and lies just above it.
              f.sizeBytes = 5000000;
              // Orientation 6 turns the image by 90°, so the stored 4000 by 3000 is searched as
              // 3000 wide and 4000 high, which makes it portrait. The pixel count is 12,000,000
              // either way and exactly meets the bound of pixels>=12000000.
              f.pixelWidth = 4000;
              f.pixelHeight = 3000;
              // The modified date is searched in local time. Noon UTC on 1 June stays in June from
              // UTC-12 to UTC+14, so modified:2023-06 does not depend on the machine's zone.
              f.modified
                  = PlistDate::fromDateTime(QDateTime(QDate(2023, 6, 1), QTime(12, 0), QTimeZone::utc()));
              e.setOrientation(6);
              e.setRating(4);
              // The last second of 2019. A year is a period that excludes its end, so this clock
              // is still inside 2019, and date<=2019 has to cover the whole year and not just its
              // first moment.
              e.setCaptureClock(QStringLiteral("2019:12:31 23:59:59"));
          });
    const FieldCase cases[] = {
        { "width=3000", true }, // as shown: turned by its orientation
        { "height=4000", true },
        { "orientation:portrait", true },
        { "orientation:landscape", false },
        { "orientation:90° CW", false }, // two words: the text "cw" is not found
        { "orientation:\"90° CW\"", true },
        { "orientation:\"90 CW\"", true },
        { "pixels>=12000000", true },
        { "size:5", true },
        { "size:1..5", true },
        { "size:5..10", true },
        { "size>5", false },
        { "size>4.9MB", true },
        { "size<5001KB", true },
        { "rating:4", true },
        { "rating>=3", true },
        { "rating:0", false },
        { "date:2019", true },
        { "date:2019-12-31", true },
        { "date<=2019", true },
        { "date>2019", false },
        { "date<2020", true },
        { "date:2020", false },
        { "-date:2020", true },
        { "modified:2023-06", true },
        { "kind:photo", true },
        { "kind:video", false },
        { "label:none", true },
        { "label:red", false },
        { "pending:no", true },
        { "duration>0", false },
    };
    for (const FieldCase& c : cases)
        EXPECT_EQ(found(QString::fromUtf8(c.query), photo), c.expected) << c.query;
}

TEST_F(FindMatcherTest, ItemsWithoutFactsOrDates)
{
    // Shows how missing values behave. A missing rating counts as 0, but a missing width, size or
    // date satisfies none of the comparisons tried here: date:2019 and date<2019 both fail, and
    // the negated -date:2019 finds the item. Without dimensions it counts as square.
    ImageAsset bare = test::findItem(QStringLiteral("/p/b.pdf"), {}, MediaKind::document);
    bare.setLabel(LabelColor::pink);
    EXPECT_TRUE(found(QStringLiteral("rating:0"), bare));
    EXPECT_FALSE(found(QStringLiteral("width>0"), bare));
    EXPECT_TRUE(found(QStringLiteral("orientation:square"), bare));
    EXPECT_FALSE(found(QStringLiteral("date:2019"), bare));
    EXPECT_FALSE(found(QStringLiteral("date<2019"), bare));
    EXPECT_TRUE(found(QStringLiteral("-date:2019"), bare));
    EXPECT_FALSE(found(QStringLiteral("size>0"), bare));
    EXPECT_TRUE(found(QStringLiteral("kind:doc"), bare));
    EXPECT_TRUE(found(QStringLiteral("label:magenta"), bare));
    EXPECT_FALSE(found(QStringLiteral("label:red"), bare));
    EXPECT_FALSE(found(QStringLiteral("label:none"), bare));
    // pending is handed in by the caller; nothing set on the item makes it true.
    EXPECT_TRUE(
        found(QStringLiteral("pending:yes"), bare, FindSearchIn::all, false, EditSnapshot::noEdits(), true));
    // One kind answers to several words: models and 3d for this item, movies for the video below.
    const ImageAsset model = test::findItem(QStringLiteral("/p/m.usdz"), {}, MediaKind::model3D);
    EXPECT_TRUE(found(QStringLiteral("kind:models"), model));
    EXPECT_TRUE(found(QStringLiteral("kind:3d"), model));
    const ImageAsset movie = test::findItem(QStringLiteral("/p/m.mov"), {}, MediaKind::video);
    EXPECT_TRUE(found(QStringLiteral("kind:movies"), movie));
}

// A run builds each record only as far as its query needs; what it finds must
// be what the whole records match, for every shape of query.
TEST_F(FindMatcherTest, ARunFindsWhatTheWholeRecordsMatch)
{
    // Four titles by three clocks make 12 items, and the bare one added after the loops makes 13.
    QList<ImageAsset> items;
    int n = 0;
    for (const char* title : { "Camping lake", "camping", "lake tent", "Café" })
        for (const char* clock : { "2019:06:15 10:00:00", "2018:01:02 10:00:00", "" })
            items << test::findItem(
                QStringLiteral("/p/%1.jpg").arg(n++), [&](AssetMetadata& f, ExtendedMetadata& e) {
                    // n was already raised while the path was made, and the lambda sees it by
                    // reference: /p/0.jpg is 100 wide and /p/11.jpg is 1200, so width>500 holds
                    // from /p/5.jpg, at 600, onwards.
                    f.pixelWidth = 100 * n;
                    f.pixelHeight = 300;
                    e.setTitle(QString::fromUtf8(title));
                    // An empty clock is not set at all, so the negated dates also meet items that
                    // have no date.
                    if (*clock)
                        e.setCaptureClock(QString::fromLatin1(clock));
                });
    items << test::findItem(QStringLiteral("/p/bare.jpg"));
    for (const bool matchCase : { false, true }) {
        // OR and negation are where a partly built record could mislead: in camping OR date:2019 a
        // title that fails does not settle the item, and its date must still be read.
        for (const char* query : { "camping lake -tent date:2019", "date:2019", "-date:2019",
                 "camping OR date:2019", "-(camping date:2019)", "Camping", "cafe date:2018",
                 "date:2019 width>500", "width>500 OR lake", "\"camping lake\" -date:2018",
                 "modified:2019 OR camp*", "kind:video OR tent" }) {
            FindRun::Inputs inputs;
            inputs.items = items;
            inputs.keys = FindSearchIns::keys(FindSearchIn::all);
            const FindQuery::Parsed parsed = FindQuery::parse(QString::fromUtf8(query), matchCase);
            // The reference, built with a complete record for each item. Ids go into a set, so the
            // order of the results plays no part.
            QSet<QUuid> whole;
            for (const ImageAsset& item : items)
                if (FindQuery::matches(parsed.node,
                        FindRecords::build(item, EditSnapshot::noEdits(), {}, false), inputs.keys))
                    whole.insert(item.id());
            EXPECT_EQ(FindRun::match(parsed.node, inputs), whole) << query << " matchCase " << matchCase;
        }
    }
}

// A find run reads its texts from the kept find index, each distinct text
// tried once per term however many items hold it: what it finds is still
// what each item's whole record matches, under every Search in and Match
// Case, as the items and their edits change between runs.
TEST_F(FindMatcherTest, AKeptIndexFindsWhatTheWholeRecordsMatch)
{
    // Several titles fold to the same text and differ in letter case, width or spacing. An index
    // that tries distinct texts once must keep Lake, lake and LAKE apart under Match Case and
    // treat them alike without it.
    const char* titles[] = { "Lake", "lake", "LAKE", "Café", "ＣＡＦＥ", "cafe", "red barn", "Red  Barn",
        "tent-pole", "content", "Straße" };
    QList<ImageAsset> items = test::mixedFindItems(60, titles);
    const char* queries[] = { "lake", "Lake", "LAKE", "cafe", "Café", "ＣＡＦＥ", "\"red barn\"",
        "\"Red Barn\"", "\"tent\"", "tent", "c*t", "C?t", "la*e -cat", "strasse", "Straße", "48.85N",
        "48.85N lake", "title:lake OR keyword:cafe", "name:img_1 OR folder:town", "-lake date:2019",
        "lake kind:video", "width>200 cafe", "*", "lake cafe tent barn cat straße" };
    const FindSearchIn scopes[] = { FindSearchIn::all, FindSearchIn::title, FindSearchIn::keywords,
        FindSearchIn::name, FindSearchIn::folder };
    // One index lives through both calls of expectSame, so the second update starts from what the
    // first one left.
    FindIndex index;
    index.wantHolders();
    EditSnapshot edits;
    // Captures by reference, so each call sees the items and edits as they are at that moment. 5
    // scopes, 2 case settings and 24 queries make 240 comparisons a call.
    const auto expectSame = [&](const char* when) {
        FindRun::Inputs inputs;
        inputs.items = items;
        inputs.edits = edits;
        // The index needs the same items and edits as the run, and needs them before match() reads
        // it; otherwise it would answer from the earlier ones.
        index.update(inputs.items, inputs.edits);
        for (const FindSearchIn scope : scopes) {
            inputs.keys = FindSearchIns::keys(scope);
            for (const bool matchCase : { false, true }) {
                for (const char* query : queries) {
                    const FindQuery::Parsed parsed = FindQuery::parse(QString::fromUtf8(query), matchCase);
                    QSet<QUuid> whole;
                    for (const ImageAsset& item : items)
                        if (FindQuery::matches(
                                parsed.node, FindRecords::build(item, edits, {}, false), inputs.keys))
                            whole.insert(item.id());
                    EXPECT_EQ(FindRun::match(parsed.node, inputs, index), whole)
                        << when << ": " << query << " in " << FindSearchIns::rawValue(scope).toStdString()
                        << (matchCase ? " (match case)" : "");
                }
            }
        }
    };
    expectSame("as made");
    // Unsaved edits live beside the items, keyed by field and id: the item keeps its own title,
    // while both the index and the complete records have to see Tent.
    edits.texts[MetaField::title][items[0].id()] = QStringLiteral("Tent");
    edits.lists[MetaField::keywords][items[1].id()] = { QStringLiteral("LAKE"), QStringLiteral("barn") };
    // Changes the item's own record instead of adding an edit. The item must have metadata, since
    // m is dereferenced directly.
    items[2].updateMetadata([](std::optional<AssetMetadata>& m) {
        m->extendedMetadata.edit().setTitle(QStringLiteral("Red barn"));
    });
    // Positions shift here: after move(5, 40) the items from 6 to 40 sit one place lower, so
    // removeAt(10) takes the one that began at 11. An index that went by old positions would now
    // give the wrong ids.
    items.move(5, 40);
    items.removeAt(10);
    expectSame("after changes");
}

} // namespace
} // namespace vt
