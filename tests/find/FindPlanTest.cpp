/*
 * Checks that a find through the index returns the same items as a scan and as matching each
 * complete record, and that it reads few records where the index can answer. wholeMatches()
 * supplies the reference set, and expectSame() holds both kinds of run against it for a table of
 * queries, scopes and case settings. Except in the last test, the order of calls is to ask for
 * holders, update the index with the current inputs and then run. The last two tests also read the
 * index's running counters, to see how many records were walked and whether entries were reused.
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

#include <gtest/gtest.h>

#include <functional>

namespace vt {
namespace {

// Titles that fold alike stand together, such as Café and full-width ＣＡＦＥ, or red barn in two
// spellings, so that Match Case changes what is found.
const char* const kTitles[] = { "Lake", "lake at dawn", "Café", "ＣＡＦＥ", "red barn", "Red  Barn",
    "tent-pole", "content", "Straße", "" };

// zebra is in none of the titles above, so it starts without a title to match, and
// TheIndexFollowsEdits brings it in later. A dangling OR and an empty phrase are here too, since
// both kinds of run must agree on them as well.
const char* const kQueries[] = { "lake", "Lake", "cafe", "ＣＡＦＥ", "\"red barn\"", "\"Red Barn\"",
    "\"tent\"", "tent", "c*t", "C?t", "la*e -cat", "strasse", "zebra", "-lake", "-zebra", "lake -barn",
    "-barn lake", "-(cafe OR tent) lake", "lake OR zebra", "(lake OR cafe) -tent", "-(lake cafe)",
    "title:lake", "keyword:cafe", "title:lake OR keyword:cafe", "name:img_1 OR folder:town", "camera:eos",
    "eos r5", "\"eos r5\" lake", "rating:3", "rating>=4", "rating:2..4", "rating>100", "-rating:0",
    "rating:5 OR lake", "rating:1 lake", "rating:0 -lake", "48.85N", "48.85N lake", "48.85N OR zebra",
    "gps:yes lake", "-lake date:2019", "lake date:2019", "lake kind:video", "width>200 cafe", "*",
    "lake cafe tent barn cat straße", "lake OR", "\"\"" };
const FindSearchIn kScopes[] = { FindSearchIn::all, FindSearchIn::title, FindSearchIn::keywords,
    FindSearchIn::name, FindSearchIn::folder, FindSearchIn::camera };

// What the whole records of the items match: the reference.
QSet<QUuid> wholeMatches(const FindQuery::Node& query, const FindRun::Inputs& inputs)
{
    // The unsaved ratings go into the records as well; without them the reference would disagree
    // with an index that was updated with those ratings.
    QSet<QUuid> found;
    for (const ImageAsset& item : inputs.items)
        if (FindQuery::matches(
                query, FindRecords::build(item, inputs.edits, inputs.ratings, false), inputs.keys))
            found.insert(item.id());
    return found;
}

class FindPlanTest : public ::testing::Test {
protected:
    // Keeps the reading of numbers such as 48.85 independent of the machine's locale.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Every query under every Search in and Match Case finds through the
    // index what the scan and the whole records find.
    void expectSame(const FindIndex& index, FindRun::Inputs inputs, const char* when)
    {
        // inputs is a copy, so the keys set here do not reach the caller. The index is const and
        // cannot catch up, so it must already have been updated with the same items, edits and
        // ratings.
        for (const FindSearchIn scope : kScopes) {
            inputs.keys = FindSearchIns::keys(scope);
            for (const bool matchCase : { false, true }) {
                for (const char* text : kQueries) {
                    const FindQuery::Node query = FindQuery::parse(QString::fromUtf8(text), matchCase).node;
                    const QSet<QUuid> whole = wholeMatches(query, inputs);
                    // Made once for both checks, so that a failure names the change, the query,
                    // the scope and the case setting.
                    const std::string named = std::string(when) + ": " + text + " in "
                        + FindSearchIns::rawValue(scope).toStdString() + (matchCase ? " (match case)" : "");
                    EXPECT_EQ(FindRun::match(query, inputs, index), whole) << named;
                    EXPECT_EQ(FindRun::scan(query, inputs, index), whole) << named;
                }
            }
        }
    }
};

TEST_F(FindPlanTest, TheIndexFindsWhatTheScanFinds)
{
    FindRun::Inputs inputs;
    inputs.items = test::mixedFindItems(90, kTitles);
    FindIndex index;
    // Without holders a run would walk every record, and the comparison would say little about
    // what the index answers by itself.
    index.wantHolders();
    index.update(inputs.items, inputs.edits, inputs.ratings);
    expectSame(index, inputs, "as made");
}

TEST_F(FindPlanTest, TheIndexFollowsEdits)
{
    using Change = std::function<void(FindRun::Inputs&)>;
    // The changes build on one another: each works on the inputs the previous ones left, so their
    // order is part of the test. Taking the edits back, for example, means something because the
    // first change has set them.
    const struct {
        const char* name;
        Change change;
    } changes[] = {
        { "unsaved titles and keywords",
            [](FindRun::Inputs& in) {
                in.edits.texts[MetaField::title][in.items[0].id()] = QStringLiteral("Zebra");
                in.edits.lists[MetaField::keywords][in.items[1].id()]
                    = { QStringLiteral("LAKE"), QStringLiteral("barn") };
            } },
        { "an edit taken back", [](FindRun::Inputs& in) { in.edits = EditSnapshot::noEdits(); } },
        { "unsaved ratings",
            [](FindRun::Inputs& in) {
                // Three sorts of rating: an ordinary one, a 0 that rating:0 and -rating:0 must
                // notice, and 300, which is above the bound of rating>100 in kQueries.
                in.ratings[in.items[2].id()] = 5;
                in.ratings[in.items[3].id()] = 0;
                in.ratings[in.items[4].id()] = 300;
            } },
        { "a rating taken back", [](FindRun::Inputs& in) { in.ratings.remove(in.items[2].id()); } },
        { "a new record read from a file",
            [](FindRun::Inputs& in) {
                // Title and rating change in the item itself and not in the edits, so the index
                // has to notice that the entry it kept for this item is out of date.
                in.items[5].updateMetadata([](std::optional<AssetMetadata>& m) {
                    m->extendedMetadata.edit().setTitle(QStringLiteral("zebra crossing"));
                    m->extendedMetadata.edit().setRating(4);
                });
            } },
        { "items moved, removed and added",
            [](FindRun::Inputs& in) {
                // The 90 items lose one and gain the last 8 of a new batch of 12, which leaves 97.
                in.items.move(6, 60);
                in.items.removeAt(10);
                in.items.append(test::mixedFindItems(12, kTitles).mid(4));
            } },
        { "every item but one gone", [](FindRun::Inputs& in) { in.items = in.items.mid(7, 1); } },
    };
    FindRun::Inputs inputs;
    inputs.items = test::mixedFindItems(90, kTitles);
    FindIndex index;
    index.wantHolders();
    index.update(inputs.items, inputs.edits, inputs.ratings);
    for (const auto& change : changes) {
        change.change(inputs);
        // The same index is updated after each change and not built afresh, so an entry that fails
        // to follow shows up in the comparison.
        index.update(inputs.items, inputs.edits, inputs.ratings);
        expectSame(index, inputs, change.name);
    }
}

// A term the index can answer leaves only the records of the items that may
// match to walk, and none when those are the matches; a term it cannot answer
// leaves every record.
TEST_F(FindPlanTest, ARunWalksOnlyTheRecordsTheIndexLeaves)
{
    FindRun::Inputs inputs;
    for (int n = 0; n < 3000; ++n)
        inputs.items << test::findItem(
            QStringLiteral("/p/%1.jpg").arg(n), [&](AssetMetadata&, ExtendedMetadata& e) {
                // Item 1234 alone holds zebra. Item 42 has as its title a word that is otherwise a
                // keyword.
                e.setTitle(n == 1234 ? QStringLiteral("Zebra at the lake")
                        : n == 42    ? QStringLiteral("river")
                                     : QStringLiteral("lake"));
                // Items 7, 1007 and 2007 carry tent; the other 2997 carry river.
                e.setKeywords({ n % 1000 == 7 ? QStringLiteral("tent") : QStringLiteral("river") });
                // Items 3, 503, 1003, 1503, 2003 and 2503 are rated 5. With the unsaved 5 given to
                // item 100 below, rating:5 finds 7.
                e.setRating(n % 500 == 3 ? 5 : 1);
                if (n == 1500) {
                    e.setLatitude(48.856613);
                    e.setLongitude(2.352222);
                }
                if (n == 20)
                    e.setCaptureClock(QStringLiteral("2019:06:15 10:00:00"));
            });
    inputs.keys = FindSearchIns::keys(FindSearchIn::all);
    inputs.ratings[inputs.items[100].id()] = 5;
    FindIndex index;
    index.wantHolders();
    index.update(inputs.items, inputs.edits, inputs.ratings);
    // Records walked: none where the entries kept are the matches.
    const struct {
        // title:river walks 2997 records because that many items hold river as a keyword; item 42
        // is one of them and has it as its title too. In lake zebra -river, zebra leaves item
        // 1234, whose record is walked for the negation and fails, as its keyword is river. A
        // negation alone narrows nothing: -zebra walks 3000.
        const char* query;
        std::uint64_t walked;
        qsizetype found;
    } cases[] = {
        { "zebra", 0, 1 }, { "zebra lake", 0, 1 }, { "keyword:tent", 0, 3 }, { "tent OR zebra", 0, 4 },
        { "rating:5", 0, 7 }, { "rating>=5 lake", 0, 7 }, { "zebra OR rating:5", 0, 8 },
        { "tent rating:1", 0, 3 }, { "keyword:zebra", 0, 0 }, { "nothing", 0, 0 },
        { "title:48.85N", 0, 0 }, // a title is no position
        { "lake zebra -river", 1, 0 }, { "zebra date:2019", 1, 0 }, { "keyword:tent width>10", 3, 0 },
        // "river" is a title too: the keywords holding it are walked.
        { "title:river", 2997, 1 }, { "-zebra", 3000, 2999 }, { "zebra OR -tent", 3000, 2997 },
        { "date:2019", 3000, 1 }, { "48.85N", 3000, 1 }, // the position is read from the record
    };
    for (const auto& c : cases) {
        const FindQuery::Node query = FindQuery::parse(QString::fromUtf8(c.query), false).node;
        // The counter runs on from case to case, so the records walked by this run are the
        // difference.
        const std::uint64_t before = index.recordsWalked();
        const std::optional<QSet<QUuid>> found = FindRun::match(query, inputs, index);
        // Ends the test on an empty result, because the lines below read through the optional.
        ASSERT_TRUE(found) << c.query;
        EXPECT_EQ(index.recordsWalked() - before, c.walked) << c.query;
        EXPECT_EQ(found->size(), c.found) << c.query;
        EXPECT_EQ(*found, wholeMatches(query, inputs)) << c.query;
    }
}

// The index made ahead at opening holds no holders, nor the memory for them,
// until a find wants them; a find through it meanwhile walks every record.
TEST_F(FindPlanTest, TheHoldersAreMadeOnceAFindWantsThem)
{
    FindRun::Inputs inputs;
    inputs.items = test::mixedFindItems(200, kTitles);
    inputs.keys = FindSearchIns::keys(FindSearchIn::all);
    const FindQuery::Node query = FindQuery::parse(QStringLiteral("barn"), false).node;
    FindIndex index;
    index.update(inputs.items, inputs.edits, inputs.ratings);
    const std::size_t bytes = index.bytes();
    EXPECT_FALSE(index.hasHolders());
    EXPECT_EQ(FindRun::match(query, inputs, index), wholeMatches(query, inputs));
    EXPECT_EQ(index.recordsWalked(), 200u);

    // Asking comes first, and the update after it brings the holders; in this order the checks
    // below can expect them.
    index.wantHolders();
    index.update(inputs.items, inputs.edits, inputs.ratings);
    EXPECT_TRUE(index.hasHolders());
    // The holders must cost more than 4 bytes an item, that is more than 800 bytes for 200 items.
    EXPECT_GT(index.bytes(), bytes + 200 * 4);
    EXPECT_EQ(FindRun::match(query, inputs, index), wholeMatches(query, inputs));
    // Still 200 in total: these are the records of the first run, and the second one walked none.
    EXPECT_EQ(index.recordsWalked(), 200u);
    EXPECT_EQ(index.entriesMade(), 200u); // the entries were kept
}

} // namespace
} // namespace vt
