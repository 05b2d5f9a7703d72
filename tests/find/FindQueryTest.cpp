/*
 * Checks how the parser turns typed text into a query tree, and which hint it gives when part of
 * the text cannot be read. No item is searched: most tests hand a table to check(), which parses
 * each query and compares the hint and the text that describe() makes of the tree. A term that
 * cannot be read stays in the tree as text to search for, so the tables give a tree beside each
 * hint. Locale and time zone belong to the whole process and change what some queries mean, so the
 * fixture and ScopedTZ set them and reset them afterwards.
 */
#include "find/FindQuery.h"
#include "find/FindWords.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace vt {
namespace {

using FindQuery::describe;
using FindQuery::parse;

// tree is the text from describe(): and(), or() and not() wrap their parts, a star is what an
// empty query gives, field:word is a text term and field=value a value that was read. The sign
// matters: label=pink was understood, while label:purple was refused and is searched as text.
struct Case {
    const char* query;
    const char* tree;
    QString hint; // empty: no hint
};

class FindQueryTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // No hint is compared as an empty string, which is what {} gives in the tables. Without Match
    // Case the words in the tree are in lower case, so the expected trees are too, however the
    // query was typed.
    static void check(const QList<Case>& cases, bool matchCase = false)
    {
        for (const Case& c : cases) {
            const FindQuery::Parsed parsed = parse(QString::fromUtf8(c.query), matchCase);
            EXPECT_EQ(describe(parsed.node), QString::fromUtf8(c.tree)) << c.query;
            EXPECT_EQ(parsed.hint.value_or(QString()), c.hint) << c.query;
        }
    }
};

// Words side by side bind more tightly than OR, so a b OR c means a and b, or else c. OR is an
// operator in capitals only; or and Or are words to find. An OR with nothing on one side is
// dropped with a hint, and the rest of the query stands.
TEST_F(FindQueryTest, PrecedenceOfAndOrAndNot)
{
    const QString orHint = FindWords::orNeedsWords();
    // A minus negates when it touches what follows: -cat is a negation, while - cat looks for a
    // lone minus and for cat. Empty brackets ask for nothing, like an empty query.
    check({
        { "", "*", {} },
        { "   \t ", "*", {} },
        { "cat dog", "and(cat, dog)", {} },
        { "cat & dog", "and(cat, dog)", {} },
        { "cat OR dog", "or(cat, dog)", {} },
        { "cat,dog", "or(cat, dog)", {} },
        { "cat or dog", "and(cat, or, dog)", {} },
        { "cat Or dog", "and(cat, or, dog)", {} },
        { "a b OR c", "or(and(a, b), c)", {} },
        { "a (b OR c)", "and(a, or(b, c))", {} },
        { "-cat", "not(cat)", {} },
        { "--cat", "not(not(cat))", {} },
        { "- cat", "and(-, cat)", {} },
        { "-(a OR b)", "not(or(a, b))", {} },
        { "()", "*", {} },
        { "cat OR", "cat", orHint },
        { "OR cat", "cat", orHint },
        { "(OR cat)", "cat", orHint },
        { "cat OR (dog OR)", "or(cat, dog)", orHint },
    });
}

TEST_F(FindQueryTest, BracketsQuotesAndStrayCommas)
{
    // A bracket without a partner turns the whole query into plain words and stays part of its own
    // word, so (cat is searched as typed. A doubled OR is treated the same way and gets the same
    // hint: a OR OR b becomes four words.
    const QString bracket = FindWords::unmatchedBracket();
    const QString quote = FindWords::unmatchedQuote();
    // Stray commas are forgiven without a hint: at either end they vanish, and two in a row count
    // as one. In cat,) it is the bracket that brings the hint, and the comma is then kept as text.
    check({
        { "-)", "and(-))", bracket },
        { "a OR OR b", "and(a, or, or, b)", bracket },
        { "(cat", "and((cat)", bracket },
        { "cat)", "and(cat))", bracket },
        { "\"cat", "and(\"cat)", quote },
        { "red \"barn", "and(red, \"barn)", quote },
        { ",cat", "cat", {} },
        { "cat,", "cat", {} },
        { "cat,,dog", "or(cat, dog)", {} },
        { "(,cat)", "cat", {} },
        { "cat,OR dog", "or(cat, dog)", {} },
        { "cat,)", "and(cat,))", bracket },
        // Phrases: a comma inside is just a comma; no escape character.
        { "\"red barn\"", "\"red barn\"", {} },
        { "\"a, b\"", "\"a, b\"", {} },
        { "-\"tent\"", "not(\"tent\")", {} },
        { "\"\"", "", {} },
        { "2019-06..2019-08", "2019-06..2019-08", {} },
    });
}

TEST_F(FindQueryTest, NestingIsBoundedAtAThousand)
{
    // nested(3) gives (((cat))). Brackets that merely group add nothing to the tree, so 1000
    // levels still come out as cat.
    const auto nested
        = [](int depth) { return QString(depth, u'(') + QStringLiteral("cat") + QString(depth, u')'); };
    const FindQuery::Parsed deep = parse(nested(1000), false);
    EXPECT_EQ(describe(deep.node), QStringLiteral("cat"));
    EXPECT_FALSE(deep.hint);
    // One level more is refused as a whole: the query falls back to plain words joined by and,
    // with the hint for an unmatched bracket even though these brackets pair up.
    const FindQuery::Parsed tooDeep = parse(nested(1001), false);
    EXPECT_EQ(tooDeep.hint, FindWords::unmatchedBracket());
    EXPECT_EQ(tooDeep.node.kind, FindQuery::Node::Kind::andAll);
    // Leading minuses count as nesting too and meet the same limit.
    const FindQuery::Parsed minuses = parse(QString(1001, u'-') + QStringLiteral("cat"), false);
    EXPECT_EQ(minuses.hint, FindWords::unmatchedBracket());
}

TEST_F(FindQueryTest, CommasCarryTextFields)
{
    // After a comma a bare word or phrase takes over the text field of the term before it. A word
    // with its own field keeps that one, and a negated word takes none. Fixed values and numbers
    // hand nothing on: kind:photo,video looks for video as text, and size>1,5 is a size above 1 or
    // the word 5, not a decimal.
    check({
        { "keyword:cat,dog", "or(keywords:cat, keywords:dog)", {} },
        { "keyword:cat,width>5", "or(keywords:cat, width>5)", {} },
        { "keyword:cat,-dog", "or(keywords:cat, not(dog))", {} },
        { "title: \"red barn\",blue", "or(title:\"red barn\", title:blue)", {} },
        { "title: cat,dog", "or(title:cat, title:dog)", {} },
        { "kind:photo,video", "or(kind=photo, video)", {} },
        { "size>1,5", "or(filesize>1, 5)", {} },
    });
}

TEST_F(FindQueryTest, FieldTermsAndTheirHints)
{
    const auto cannot = [](const char* word) { return FindWords::couldNotRead(QString::fromUtf8(word)); };
    // A known field with a value or sign it does not take is searched as text and gives a hint; an
    // unknown prefix such as note: is also text but gives none. title: takes the next word as its
    // value unless that word is a field term itself, as width>5 is. location stands for six fields
    // at once.
    check({
        { "title: \"red barn\"", "title:\"red barn\"", {} },
        { "title:\"red barn\"", "title:\"red barn\"", {} },
        { "title: width>5", "and(title:, width>5)", cannot("title:") },
        { "Title:Cat", "title:cat", {} },
        { "TITLE=cat", "title:cat", {} },
        { "title>cat", "title>cat", cannot("title>cat") },
        { "title:a>b", "title:a>b", {} },
        { "label:purple", "label:purple", cannot("label:purple") },
        { "a:b", "a:b", {} },
        { "note:x", "note:x", {} },
        { "location:paris", "city|state|country|sublocation|countrycode|locationshown:paris", {} },
        { "camera:x100", "camera:x100", {} },
        { "codec:h264", "codec:h264", {} },
        // Only the first hint survives.
        { "label:purple pending:maybe", "and(label:purple, pending:maybe)", cannot("label:purple") },
    });
    // The value keeps its case under Match Case; the field name never does.
    EXPECT_EQ(describe(parse(QStringLiteral("Title:Cat"), true).node), QStringLiteral("title:Cat"));
}

TEST_F(FindQueryTest, EveryPrefixIsAField)
{
    const char* names[] = { "name", "filename", "file", "folder", "path", "title", "description", "caption",
        "keyword", "keywords", "people", "person", "city", "state", "province", "country", "location",
        "place", "sublocation", "creator", "credit", "source", "camera", "make", "model", "lens", "headline",
        "event", "copyright", "artist", "album", "genre", "codec", "comment", "scene", "scenes", "category",
        "categories", "subject", "subjectcode", "subjectcodes", "intellectualgenre", "jobtitle", "contact",
        "address", "email", "phone", "website", "postalcode", "rights", "copyrighturl", "url", "jobid",
        "jobidentifier", "instructions", "status", "writer", "descriptionwriter", "countrycode", "isocode" };
    // Guards the table itself: a name lost or added by mistake changes the count.
    EXPECT_EQ(std::size(names), 60u);
    for (const char* name : names) {
        const FindQuery::Parsed parsed = parse(QString::fromLatin1(name) + QStringLiteral(":x"), false);
        EXPECT_EQ(parsed.node.kind, FindQuery::Node::Kind::text) << name;
        // The keys are what mark a field term. A prefix that names no field, like note: in the
        // test above, would leave name and value together as one word to search for.
        EXPECT_TRUE(parsed.node.keys.has_value()) << name;
    }
}

TEST_F(FindQueryTest, NumbersSizesAndRanges)
{
    // The hint quotes the word as typed, while the tree has it in lower case: size>-1MB gives the
    // text size>-1mb.
    const auto cannot = [](const char* word) { return FindWords::couldNotRead(QString::fromUtf8(word)); };
    // Sizes become megabytes of 1,000,000 bytes and lose their unit: 2000KB is 2, 500k is 0.5 and
    // 1.5g is 1500. The ends of a range are sorted, so 5..1 is 1..5, but both must be there, and a
    // range takes no comparison sign. Under the C locale a comma groups digits, which makes the
    // quoted 1,5 the number 15.
    check({
        { "width>1000", "width>1000", {} },
        { "width:>=1000", "width>=1000", {} },
        { "width>=1000", "width>=1000", {} },
        { "width:=>1000", "width:=>1000", cannot("width:=>1000") },
        { "height<=5", "height<=5", {} },
        { "pixels<5", "pixels<5", {} },
        { "size:2", "filesize=2", {} },
        { "size=2", "filesize=2", {} },
        { "filesize>2", "filesize>2", {} },
        { "size>2MB", "filesize>2", {} },
        { "size>2000KB", "filesize>2", {} },
        { "size>500k", "filesize>0.5", {} },
        { "size>1.5g", "filesize>1500", {} },
        { "size<2GB", "filesize<2000", {} },
        { "size>1TB", "filesize>1e+06", {} },
        { "size>2000000B", "filesize>2", {} },
        { "size:1..5", "filesize:1..5", {} },
        { "size:5..1", "filesize:1..5", {} },
        { "width:100..", "width:100..", cannot("width:100..") },
        { "width>1..2", "width>1..2", cannot("width>1..2") },
        { "rating:-1", "rating=-1", {} },
        { "size>-1MB", "size>-1mb", cannot("size>-1MB") },
        { "duration>60", "duration>60", {} },
        { "lat>40", "lat>40", {} },
        { "lon<0", "lon<0", {} },
        { "fps>=50", "fps>=50", {} },
        { "frames>1", "frames>1", {} },
        { "size:\"1,5\"", "filesize=15", {} },
        { "width: 300", "width=300", {} },
    });
}

TEST_F(FindQueryTest, DecimalCommaInAQuotedValue)
{
    // Here the comma is the decimal sign, so the quoted 1,5 is 1.5. The quotes are needed because
    // a bare comma means or. TearDown replaces this locale even when a check fails.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    check({
        { "size:\"1,5\"", "filesize=1.5", {} },
        { "size:\"1,5,2\"", "size:", FindWords::couldNotRead(QStringLiteral("size:")) },
    });
}

// Sets the time zone of the process for as long as the object lives. It has to be a named variable
// that outlives the checks, since a temporary would bring the old zone back at once. An empty
// m_old stands for no earlier TZ, and the destructor then removes the variable.
class ScopedTZ {
public:
    explicit ScopedTZ(const char* zone)
    {
        // Copied into a string before setenv runs, because changing the environment may invalidate
        // the pointer from getenv.
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        // Makes the C library take up the new TZ; without this call its zone data could stay as it
        // was.
        tzset();
    }
    ~ScopedTZ()
    {
        if (m_old.empty())
            unsetenv("TZ");
        else
            setenv("TZ", m_old.c_str(), 1);
        tzset();
    }

private:
    std::string m_old;
};

TEST_F(FindQueryTest, PeriodsOnTheCaptureClockAndInLocalTime)
{
    // Paris is one hour ahead of UTC in winter and two in summer, so there 2023 starts at
    // 2022-12-31T23:00Z and July 2023 at 2023-06-30T22:00Z. The capture clock is not converted:
    // its periods keep midnight Z whatever the zone.
    ScopedTZ paris("Europe/Paris");
    const auto cannot = [](const char* word) { return FindWords::couldNotRead(QString::fromUtf8(word)); };
    // A period includes its start and excludes its end. A range runs from the earlier start to the
    // later end of its two periods, so 2019..2019-03 covers all of 2019 and not just three months.
    // February 2019 has 28 days, which puts day 31 on 3 March; day 32 and month 13 are refused.
    check({
        { "date:2019", "date=[2019-01-01T00:00:00Z, 2020-01-01T00:00:00Z)", {} },
        { "date:2019-06", "date=[2019-06-01T00:00:00Z, 2019-07-01T00:00:00Z)", {} },
        { "date:2019-06-15", "date=[2019-06-15T00:00:00Z, 2019-06-16T00:00:00Z)", {} },
        { "date:2019-06..2019-08", "date:[2019-06-01T00:00:00Z, 2019-09-01T00:00:00Z)", {} },
        { "date:2019-08..2019-06", "date:[2019-06-01T00:00:00Z, 2019-09-01T00:00:00Z)", {} },
        { "date:2019..2019-03", "date:[2019-01-01T00:00:00Z, 2020-01-01T00:00:00Z)", {} },
        { "date:<=2020", "date<=[2020-01-01T00:00:00Z, 2021-01-01T00:00:00Z)", {} },
        { "date>2023", "date>[2023-01-01T00:00:00Z, 2024-01-01T00:00:00Z)", {} },
        // A day past the month's end rolls over, as a calendar resolves it.
        { "date:2019-02-31", "date=[2019-03-03T00:00:00Z, 2019-03-04T00:00:00Z)", {} },
        { "date:19", "date:19", cannot("date:19") },
        { "date:2019-13", "date:2019-13", cannot("date:2019-13") },
        { "date:2019-06-32", "date:2019-06-32", cannot("date:2019-06-32") },
        { "date:2019-0x", "date:2019-0x", cannot("date:2019-0x") },
        { "date:2019-06-15-01", "date:2019-06-15-01", cannot("date:2019-06-15-01") },
        // The file's dates are found in local time.
        { "modified>2023", "modified>[2022-12-31T23:00:00Z, 2023-12-31T23:00:00Z)", {} },
        { "modified:2023-07", "modified=[2023-06-30T22:00:00Z, 2023-07-31T22:00:00Z)", {} },
    });
}

TEST_F(FindQueryTest, FixedValueFields)
{
    const auto cannot = [](const char* word) { return FindWords::couldNotRead(QString::fromUtf8(word)); };
    // Label numbers and the spellings magenta and gray become one colour name, so 5 and magenta
    // both give pink, while kind keeps the word typed, such as movies. orientation takes even the
    // word anything without a hint. gps reads yes, no and true as fixed values, and otherwise a
    // position or a hemisphere letter; north is neither and stays text.
    check({
        { "kind:movies", "kind=movies", {} },
        { "kind:VIDEO", "kind=video", {} },
        { "kind:3D", "kind=3d", {} },
        { "kind:film", "kind:film", cannot("kind:film") },
        { "kind>photo", "kind>photo", cannot("kind>photo") },
        { "label:0", "label=none", {} },
        { "label:none", "label=none", {} },
        { "label:unlabelled", "label=unlabelled", {} },
        { "label:unlabeled", "label=unlabeled", {} },
        { "label:5", "label=pink", {} },
        { "label:1", "label=red", {} },
        { "label:9", "label=grey", {} },
        { "label:magenta", "label=pink", {} },
        { "label:gray", "label=grey", {} },
        { "label:Red", "label=red", {} },
        { "label:10", "label:10", cannot("label:10") },
        { "gps:yes", "gps=yes", {} },
        { "gps:TRUE", "gps=true", {} },
        { "gps:no", "gps=no", {} },
        { "gps:48.85N", "gps:48.85n", {} },
        { "gps:N", "gps:n", {} },
        { "gps:north", "gps:north", cannot("gps:north") },
        { "pending:yes", "pending=yes", {} },
        { "pending:maybe", "pending:maybe", cannot("pending:maybe") },
        { "orientation:anything", "orientation=anything", {} },
        { "orientation:Portrait", "orientation=portrait", {} },
    });
}

TEST_F(FindQueryTest, PositionsTypedAsSeveralWords)
{
    // Words that may form one position get two readings joined by or, so a title that holds them
    // as words is found too. In 48 51 N lake the position ends at N, and lake stays a condition of
    // its own. 48.85 N 2.29 E becomes two positions that must both hold, which is how a latitude
    // and a longitude typed together pick one place.
    check({
        // One position: the words match as a position or as text.
        { "48°N 51", "or(gps:48°n 51, and(48°n, 51))", {} },
        { "N48 51 24", "or(gps:n48 51 24, and(n48, 51, 24))", {} },
        // Two hemispheres never join: two conditions.
        { "48°51′N 2°21′E", "and(48°51′n, 2°21′e)", {} },
        // A single word is never a tail; without a hemisphere no plain word joins.
        { "48.85N", "48.85n", {} },
        { "48 51", "and(48, 51)", {} },
        // After gps: the hemisphere is not needed.
        { "gps:48.85 2.35", "gps:48.85 2.35", {} },
        { "gps: 48 51 N", "gps:48 51 n", {} },
        // The hemisphere on its own, after or before the number.
        { "48.8584 N", "or(gps:48.8584 n, and(48.8584, n))", {} },
        { "N 48.85", "or(gps:n 48.85, and(n, 48.85))", {} },
        // A hemisphere standing alone after the numbers ends the position.
        { "48.85 N 2.29 E", "and(or(gps:48.85 n, and(48.85, n)), or(gps:2.29 e, and(2.29, e)))", {} },
        { "48 51 N lake", "and(or(gps:48 51 n, and(48, 51, n)), lake)", {} },
        // Decimal degrees take no minutes among plain words.
        { "-33.9 18.4E", "and(-33.9, 18.4e)", {} },
        { "48.85 2.35 E", "and(48.85, or(gps:2.35 e, and(2.35, e)))", {} },
        // The sign of a decimal number is no minus word; that of other words is.
        { "-33.9", "-33.9", {} },
        { "-2019", "not(2019)", {} },
    });
}

} // namespace
} // namespace vt
