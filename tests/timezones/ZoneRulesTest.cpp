/*
 * Checks how ZoneRules reads TZif files and answers for the offset at an instant or at a local
 * time. Most files are compiled by zic from the short sources below, then parsed as they are or
 * after one field has been damaged at a position taken from the file's layout. The last tests
 * parse the zone files installed on the system and compare the answers with the C library's, which
 * needs the TZ variable pointed at the same file while its answers are read.
 */
#include "timezones/ZoneRules.h"

#include "ZicFixtures.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <limits>
#include <set>
#include <stdlib.h>
#include <time.h>

namespace vt {
namespace {

using Note = ZoneRules::LocalNote;
using test::compileZone;
using test::layoutOf;

// A zone on the current US rules from 1990, eastern standard time before.
const QByteArray kEastSource = "Rule US 1990 max - Mar Sun>=8 2:00 1:00 D\n"
                               "Rule US 1990 max - Nov Sun>=1 2:00 0 S\n"
                               "Zone Test/East -5:00 - EST 1990\n"
                               "  -5:00 US E%sT\n";
// A fixed offset with no transitions at all.
const QByteArray kFixedSource = "Zone Test/Fixed 3:00 - +03\n";
// Daylight time that starts at 26:00 on a Thursday: only a version 3 footer can say it.
const QByteArray kLateSource = "Rule Late 2013 max - Mar Fri>=23 2:00 1:00 D\n"
                               "Rule Late 2013 max - Oct lastSun 2:00 0 S\n"
                               "Zone Test/Late 2:00 - IST 2013\n"
                               "  2:00 Late I%sT\n";

// Seconds since 1970 for a civil date and time, with no zone applied. The tests also use it for
// local times, which are counted as if they were UTC.
std::int64_t utc(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    return PosixTZ::daysFromCivil(y, m, d) * 86400 + hh * 3600 + mm * 60 + ss;
}

std::optional<ZoneRules> parse(const QByteArray& bytes, ZoneRules::ReadError* error = nullptr)
{
    return ZoneRules::parse(bytes, QStringLiteral("Test/Zone"), error);
}

// The error starts as notTZif, so a test that expects damaged also proves that the parser has set
// it.
ZoneRules::ReadError errorOf(const QByteArray& bytes)
{
    ZoneRules::ReadError error = ZoneRules::ReadError::notTZif;
    EXPECT_FALSE(parse(bytes, &error));
    return error;
}

// A header with every count zero except the types, at offset 36, and no data block after it.
QByteArray header(char version, std::uint32_t typeCount)
{
    QByteArray h(44, '\0');
    h.replace(0, 4, "TZif");
    h[4] = version;
    test::writeU32(h, 36, typeCount);
    return h;
}

TEST(ZoneRulesTest, RefusesWhatIsNotTZif)
{
    EXPECT_EQ(errorOf(QByteArray()), ZoneRules::ReadError::notTZif);
    // A complete header has 44 bytes; this one is a single byte short.
    EXPECT_EQ(errorOf(header('2', 1).left(43)), ZoneRules::ReadError::notTZif);
    QByteArray wrongMagic = header('2', 1);
    wrongMagic[0] = 'X';
    EXPECT_EQ(errorOf(wrongMagic), ZoneRules::ReadError::notTZif);
    // Length and magic are right here, so the missing types make the file damaged instead of not
    // TZif.
    EXPECT_EQ(errorOf(header('\0', 0)), ZoneRules::ReadError::damaged);
}

TEST(ZoneRulesTest, ReadsZicOutput)
{
    // Fat files spell out the yearly changes up to 2037, slim ones leave to the footer what it can
    // express. Both must give the same answers.
    for (const char* size : { "fat", "slim" }) {
        SCOPED_TRACE(size);
        const QByteArray bytes = compileZone(kEastSource, QStringLiteral("Test/East"), { "-b", size });
        ASSERT_FALSE(bytes.isEmpty());
        const auto rules = ZoneRules::parse(bytes, QStringLiteral("Test/East"));
        ASSERT_TRUE(rules);
        EXPECT_EQ(rules->name, QStringLiteral("Test/East"));
        ASSERT_TRUE(rules->footer);
        // Sun>=8 is always the second Sunday of March and Sun>=1 the first of November, hence
        // weeks 2 and 1. The hour is left out because 2:00 is the default.
        EXPECT_EQ(*rules->footer, *PosixTZ::parse(QStringLiteral("EST5EDT,M3.2.0,M11.1.0")));
        EXPECT_EQ(rules->transitions.size(), rules->transitionTypes.size());
        EXPECT_EQ(rules->transitions.size(), size_t(layoutOf(bytes).time));
        QStringList abbreviations;
        for (const auto& type : rules->types)
            abbreviations << type.abbreviation;
        EXPECT_TRUE(abbreviations.contains(QStringLiteral("EDT"))) << abbreviations.join(u',').toStdString();
        EXPECT_TRUE(abbreviations.contains(QStringLiteral("EST")));

        // Both within the transitions and in years only the footer covers.
        for (int year : { 1995, 2024, 2036, 2038, 2070, 2099 }) {
            // The rule gives 2:00 on the wall clock, counted as if UTC. Standard time is in force
            // before the spring change, so 5 hours are added to reach UTC; before the autumn
            // change it is daylight time, so 4.
            const std::int64_t start = PosixTZ::instant({ PosixTZ::Month { 3, 2, 0 }, 7200 }, year) + 18000;
            const std::int64_t end = PosixTZ::instant({ PosixTZ::Month { 11, 1, 0 }, 7200 }, year) + 14400;
            // The second before and the second itself: the new offset holds from the instant of
            // the change on.
            EXPECT_EQ(rules->offsetAtUTC(start - 1), -18000) << year;
            EXPECT_EQ(rules->offsetAtUTC(start), -14400) << year;
            EXPECT_EQ(rules->offsetAtUTC(end - 1), -14400) << year;
            EXPECT_EQ(rules->offsetAtUTC(end), -18000) << year;
        }
        EXPECT_EQ(rules->offsetAtUTC(utc(1900, 1, 1)), -18000);
    }
}

TEST(ZoneRulesTest, VersionOneFilesHaveNoFooter)
{
    // Fat is needed here, because a slim file carries next to nothing in its version 1 block.
    const QByteArray bytes = compileZone(kEastSource, QStringLiteral("Test/East"), { "-b", "fat" });
    ASSERT_FALSE(bytes.isEmpty());
    const auto modern = ZoneRules::parse(bytes, QStringLiteral("Test/East"));
    ASSERT_TRUE(modern);
    for (char version : { '\0', '1' }) {
        // A footer-like text after the block is ignored in a version 1 file.
        const QByteArray v1 = test::versionOneOf(bytes, version) + "\nEST5EDT,M3.2.0,M11.1.0\n";
        const auto old = ZoneRules::parse(v1, QStringLiteral("Test/East"));
        ASSERT_TRUE(old) << int(version);
        EXPECT_FALSE(old->footer);
        ASSERT_FALSE(old->transitions.empty());
        // Version 1 stores times in 4 bytes, so they must come out as signed 32-bit values.
        EXPECT_GE(old->transitions.front(), std::numeric_limits<std::int32_t>::min());
        EXPECT_LE(old->transitions.back(), std::numeric_limits<std::int32_t>::max());
        // Each step adds an hour and seven seconds to whole days, so the samples move through the
        // times of day. The range stops after the last autumn change before the 32-bit limit of
        // January 2038, since beyond it the two files may differ.
        for (std::int64_t t = utc(1990, 1, 1); t < utc(2037, 12, 1); t += 86400 * 5 + 3607)
            ASSERT_EQ(old->offsetAtUTC(t), modern->offsetAtUTC(t)) << t;
        // Past the last transition the last type stays in force.
        EXPECT_EQ(old->offsetAtUTC(utc(2060, 7, 1)), old->types[old->transitionTypes.back()].utoff);
    }
}

TEST(ZoneRulesTest, LaterVersionsReadLikeVersionTwo)
{
    const QByteArray late = compileZone(kLateSource, QStringLiteral("Test/Late"));
    ASSERT_FALSE(late.isEmpty());
    // zic chooses the version itself, and an hour above 24 in the footer requires 3.
    EXPECT_EQ(late[4], '3');
    const auto rules = ZoneRules::parse(late, QStringLiteral("Test/Late"));
    ASSERT_TRUE(rules);
    ASSERT_TRUE(rules->footer);
    // A Friday from the 23rd to the 29th may be the fourth or the fifth of the month, which a
    // footer cannot say. The Thursday before it falls on the 22nd to the 28th and is always the
    // fourth, so the change is written as 26:00 on that day.
    EXPECT_EQ(rules->footer->start, (PosixTZ::Rule { PosixTZ::Month { 3, 4, 4 }, 26 * 3600 }));
    // 2060: Friday March 26, 02:00 IST is Thursday 23:59:59 UTC + 1 s.
    EXPECT_EQ(rules->offsetAtUTC(utc(2060, 3, 26) - 1), 7200);
    EXPECT_EQ(rules->offsetAtUTC(utc(2060, 3, 26)), 10800);

    const QByteArray east = compileZone(kEastSource, QStringLiteral("Test/East"));
    const auto two = ZoneRules::parse(east, QStringLiteral("Test/East"));
    ASSERT_TRUE(two);
    // Only the version byte of the first header changes. Anything from '2' upwards must be read
    // through the second block and the footer, even a version that does not exist.
    for (char version : { '3', '4', 'Z' }) {
        QByteArray patched = east;
        patched[4] = version;
        EXPECT_EQ(ZoneRules::parse(patched, QStringLiteral("Test/East")), two) << version;
    }
}

TEST(ZoneRulesTest, FileWithoutTransitions)
{
    const QByteArray bytes = compileZone(kFixedSource, QStringLiteral("Test/Fixed"));
    const auto rules = parse(bytes);
    ASSERT_TRUE(rules);
    EXPECT_TRUE(rules->transitions.empty());
    ASSERT_EQ(rules->types.size(), 1u);
    // Source text "+03" is the abbreviation, and 3:00 becomes 10800 seconds east of UTC.
    EXPECT_EQ(rules->types[0], (ZoneRules::LocalType { 10800, false, QStringLiteral("+03") }));
    ASSERT_TRUE(rules->footer);
    EXPECT_EQ(rules->footer->stdOffset, 10800);
    EXPECT_FALSE(rules->footer->dstOffset);
    // With no transitions to search, distant past and future get the same answer as 1970.
    for (std::int64_t t : { utc(1900, 1, 1), std::int64_t(0), utc(2100, 12, 31) })
        EXPECT_EQ(rules->offsetAtUTC(t), 10800);
    EXPECT_EQ(rules->resolveLocal(utc(2024, 6, 1, 12)), (ZoneRules::Resolved { 10800, Note::normal }));
}

TEST(ZoneRulesTest, DamagedFiles)
{
    // Fat gives the block enough transitions for the cases that alter the first two of them.
    const QByteArray good = compileZone(kEastSource, QStringLiteral("Test/East"), { "-b", "fat" });
    ASSERT_FALSE(good.isEmpty());
    const test::TzifLayout l = layoutOf(good);
    ASSERT_GT(l.time, 2u);
    ASSERT_GT(l.chars, 0u);
    // The version 1 block. Its end is where the second header begins, so cutting or altering the
    // file there hits that header.
    const test::TzifLayout first = test::layoutAt(good, 0, 4);

    struct Case {
        const char* what;
        std::function<void(QByteArray&)> damage;
    };
    // Each entry damages one thing. The layout's offsets point into the second block, the one
    // whose data is used; plain offsets such as 36 hit the first header, which must be valid too
    // because its counts locate the second. More than 256 types could not be addressed, as a type
    // index is one byte. The largest offset accepted is 26 hours, 93600 seconds, in either
    // direction.
    const Case cases[] = {
        { "second header missing", [&](QByteArray& d) { d.truncate(first.end()); } },
        { "second header without magic", [&](QByteArray& d) { d[first.end()] = 'X'; } },
        { "first header type count 0", [&](QByteArray& d) { test::writeU32(d, 36, 0); } },
        { "type count 0", [&](QByteArray& d) { test::writeU32(d, l.header + 36, 0); } },
        { "type count 257", [&](QByteArray& d) { test::writeU32(d, l.header + 36, 257); } },
        { "time count 100001", [&](QByteArray& d) { test::writeU32(d, l.header + 32, 100001); } },
        { "char count 4097", [&](QByteArray& d) { test::writeU32(d, l.header + 40, 4097); } },
        { "leap count 10001", [&](QByteArray& d) { test::writeU32(d, l.header + 28, 10001); } },
        { "isstd count 257", [&](QByteArray& d) { test::writeU32(d, l.header + 24, 257); } },
        { "isut count 257", [&](QByteArray& d) { test::writeU32(d, l.header + 20, 257); } },
        { "first header counts past the end", [&](QByteArray& d) { test::writeU32(d, 32, 100000); } },
        { "block past the end", [&](QByteArray& d) { d.truncate(l.end() - 1); } },
        { "equal transition times",
            [&](QByteArray& d) { d.replace(l.times() + 8, 8, d.mid(l.times(), 8)); } },
        { "falling transition times",
            [&](QByteArray& d) {
                // Swaps the first two times, 8 bytes each in this block. One must be kept aside
                // before it is overwritten.
                const QByteArray second = d.mid(l.times() + 8, 8);
                d.replace(l.times() + 8, 8, d.mid(l.times(), 8));
                d.replace(l.times(), 8, second);
            } },
        { "type index equal to the type count", [&](QByteArray& d) { d[l.indices() + 1] = char(l.type); } },
        { "offset 93601", [&](QByteArray& d) { test::writeU32(d, l.records(), 93601); } },
        { "offset -93601", [&](QByteArray& d) { test::writeU32(d, l.records(), std::uint32_t(-93601)); } },
        { "abbreviation index past the characters",
            [&](QByteArray& d) { d[l.records() + 5] = char(l.chars + 1); } },
    };
    for (const Case& c : cases) {
        // A fresh copy, so that the damage of one case does not carry over to the next.
        QByteArray bytes = good;
        c.damage(bytes);
        EXPECT_EQ(errorOf(bytes), ZoneRules::ReadError::damaged) << c.what;
    }
}

TEST(ZoneRulesTest, BoundaryValuesAreAccepted)
{
    const QByteArray good = compileZone(kEastSource, QStringLiteral("Test/East"));
    const test::TzifLayout l = layoutOf(good);

    // 26 hours either way, the last values accepted; one second more is refused in DamagedFiles.
    for (int offset : { 93600, -93600 }) {
        QByteArray bytes = good;
        test::writeU32(bytes, l.records(), std::uint32_t(offset));
        const auto rules = parse(bytes);
        ASSERT_TRUE(rules) << offset;
        EXPECT_EQ(rules->types[0].utoff, offset);
    }
    QByteArray emptyName = good;
    // An index equal to the character count points just behind the last character and means an
    // empty abbreviation. One higher is damage.
    emptyName[l.records() + 5] = char(l.chars);
    const auto rules = parse(emptyName);
    ASSERT_TRUE(rules);
    EXPECT_EQ(rules->types[0].abbreviation, QString());

    // An abbreviation running to the end of the characters without a zero byte.
    QByteArray unterminated = good;
    // The last character is normally the zero that ends the final abbreviation. Overwriting it
    // makes that name run to the end of the block, where reading must stop.
    unterminated[l.characters() + l.chars - 1] = 'Q';
    const auto open = parse(unterminated);
    ASSERT_TRUE(open);
    bool found = false;
    // Which type uses the last abbreviation depends on zic, so any type may be the one.
    for (const auto& type : open->types)
        found = found || type.abbreviation.endsWith(u'Q');
    EXPECT_TRUE(found);

    // Invalid UTF-8 is replaced, not refused.
    QByteArray invalid = good;
    // Byte 5 of a type record is the position of its abbreviation. It is read as unsigned, since a
    // plain char could turn a position above 127 negative.
    invalid[l.characters() + static_cast<unsigned char>(good[l.records() + 5])] = char(0xff);
    ASSERT_TRUE(parse(invalid));
    EXPECT_TRUE(parse(invalid)->types[0].abbreviation.contains(QChar(0xfffd)));
}

TEST(ZoneRulesTest, EveryTruncationIsRefusedOrRead)
{
    const QByteArray good = compileZone(kEastSource, QStringLiteral("Test/East"), { "-b", "fat" });
    // The end of the second data block, where the footer starts. From this length on, the file has
    // all that is required.
    const qsizetype end = layoutOf(good).end();
    // Goes up to and including the full length, the only one at which the footer is complete.
    for (qsizetype size = 0; size <= good.size(); ++size) {
        ZoneRules::ReadError error = ZoneRules::ReadError::notTZif;
        const auto rules = parse(good.left(size), &error);
        if (size < 44) {
            ASSERT_FALSE(rules) << size;
            EXPECT_EQ(error, ZoneRules::ReadError::notTZif) << size;
        } else if (size < end) {
            ASSERT_FALSE(rules) << size;
            EXPECT_EQ(error, ZoneRules::ReadError::damaged) << size;
        } else {
            ASSERT_TRUE(rules) << size;
            // Without its closing line feed the footer is not taken.
            EXPECT_EQ(rules->footer.has_value(), size == good.size()) << size;
        }
    }
}

TEST(ZoneRulesTest, FooterLines)
{
    const QByteArray good = compileZone(kEastSource, QStringLiteral("Test/East"));
    // Everything up to the footer, so that each tail takes its place.
    const QByteArray block = good.left(layoutOf(good).end());
    struct Case {
        const char* what;
        QByteArray tail;
        bool footer;
    };
    // A missing or unusable footer does not make the file damaged: parsing succeeds without one. A
    // footer needs a line feed on both sides, and bytes after the second are ignored. "EST5EDT"
    // names daylight time without saying when it applies, so it is not taken.
    const Case cases[] = {
        { "usual", "\nEST5EDT,M3.2.0,M11.1.0\n", true },
        { "bytes after the footer", "\nEST5EDT,M3.2.0,M11.1.0\ntrailing", true },
        { "nothing after the block", "", false },
        { "only a line feed", "\n", false },
        { "empty footer line", "\n\n", false },
        { "no closing line feed", "\nEST5EDT,M3.2.0,M11.1.0", false },
        { "no opening line feed", "EST5EDT,M3.2.0,M11.1.0\n", false },
        { "unparsable footer", "\nEST5EDT\n", false },
    };
    for (const Case& c : cases) {
        const auto rules = parse(block + c.tail);
        ASSERT_TRUE(rules) << c.what;
        EXPECT_EQ(rules->footer.has_value(), c.footer) << c.what;
        if (!c.footer) { // the last transition's type answers after it
            EXPECT_EQ(rules->offsetAtUTC(utc(2080, 7, 1)), rules->types[rules->transitionTypes.back()].utoff)
                << c.what;
        }
    }
}

TEST(ZoneRulesTest, OffsetLookupEdges)
{
    // Built by hand, without a file, so that each type has an offset of its own and the answer
    // shows which one was used.
    ZoneRules rules;
    rules.types = { { 3600, true, QStringLiteral("DST") }, { 0, false, QStringLiteral("STD") },
        { 7200, false, QStringLiteral("TWO") } };
    rules.transitions = { 1000, 2000, 3000 };
    // The type at a position applies from the transition at the same position: offset 0 from 1000,
    // 7200 from 2000 and 0 again from 3000.
    rules.transitionTypes = { 1, 2, 1 };
    EXPECT_EQ(rules.offsetAtUTC(std::numeric_limits<std::int64_t>::min()), 3600); // first type, DST or not
    EXPECT_EQ(rules.offsetAtUTC(999), 3600);
    // A transition belongs to the time after it: 999 still has the old offset, 1000 the new one.
    EXPECT_EQ(rules.offsetAtUTC(1000), 0);
    EXPECT_EQ(rules.offsetAtUTC(1999), 0);
    EXPECT_EQ(rules.offsetAtUTC(2000), 7200);
    EXPECT_EQ(rules.offsetAtUTC(2999), 7200);
    EXPECT_EQ(rules.offsetAtUTC(3000), 0);
    // Without a footer the last type holds for ever.
    EXPECT_EQ(rules.offsetAtUTC(std::numeric_limits<std::int64_t>::max()), 0);
    // With a footer, the last transition itself is the footer's.
    rules.footer = PosixTZ::parse(QStringLiteral("<-05>5"));
    EXPECT_EQ(rules.offsetAtUTC(2999), 7200);
    // POSIX counts hours west of UTC as positive, so "<-05>5" means -18000. No type has that
    // value, so it can only come from the footer.
    EXPECT_EQ(rules.offsetAtUTC(3000), -18000);

    ZoneRules none;
    none.types = { { -3600, false, {} } };
    EXPECT_EQ(none.offsetAtUTC(0), -3600);
    // With no transitions the footer answers for all times and the type is no longer asked.
    none.footer = PosixTZ::parse(QStringLiteral("<+10>-10"));
    EXPECT_EQ(none.offsetAtUTC(0), 36000);
}

TEST(ZoneRulesTest, ResolvesLocalTimes)
{
    for (const char* size : { "fat", "slim" }) {
        const auto rules = parse(compileZone(kEastSource, QStringLiteral("Test/East"), { "-b", size }));
        ASSERT_TRUE(rules);
        for (int year : { 2024, 2071 }) { // from the transitions, then from the footer
            SCOPED_TRACE(std::string(size) + " " + std::to_string(year));
            // Local midnight of the change days, counted as if UTC.
            const std::int64_t spring = PosixTZ::instant({ PosixTZ::Month { 3, 2, 0 }, 0 }, year);
            const std::int64_t autumn = PosixTZ::instant({ PosixTZ::Month { 11, 1, 0 }, 0 }, year);
            struct Case {
                const char* what;
                std::int64_t local;
                ZoneRules::Resolved expected;
            };
            // In spring the clock jumps from 2:00 to 3:00, in autumn it goes back from 2:00 to
            // 1:00. A skipped and a repeated time both take the offset before the change: 2:30 in
            // the gap is read with -18000, giving 7:30 UTC, which the clock shows as 3:30 daylight
            // time. Start times belong to the gap or the overlap, end times do not.
            const Case cases[] = {
                { "winter", utc(year, 1, 15, 12), { -18000, Note::normal } },
                { "summer", utc(year, 7, 15, 12), { -14400, Note::normal } },
                { "before the gap", spring + 2 * 3600 - 1, { -18000, Note::normal } },
                { "in the gap", spring + 2 * 3600 + 1800, { -18000, Note::skipped } },
                { "start of the gap", spring + 2 * 3600, { -18000, Note::skipped } },
                { "after the gap", spring + 3 * 3600, { -14400, Note::normal } },
                { "before the overlap", autumn + 3600 - 1, { -14400, Note::normal } },
                { "in the overlap", autumn + 3600 + 1800, { -14400, Note::repeated } },
                { "start of the overlap", autumn + 3600, { -14400, Note::repeated } },
                { "after the overlap", autumn + 2 * 3600, { -18000, Note::normal } },
            };
            for (const Case& c : cases)
                EXPECT_EQ(rules->resolveLocal(c.local), c.expected) << c.what;
        }
    }
}

TEST(ZoneRulesTest, ResolvesAtTheLimits)
{
    const auto rules = parse(compileZone(kEastSource, QStringLiteral("Test/East")));
    ASSERT_TRUE(rules);
    // Turning a local time into UTC subtracts the offset. With a negative offset that would
    // overflow at the largest value, so the extremes must be handled without wrapping; either of
    // the zone's offsets will do as an answer.
    for (std::int64_t local :
        { std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max() }) {
        const auto resolved = rules->resolveLocal(local);
        EXPECT_TRUE(resolved.offset == -18000 || resolved.offset == -14400);
    }
}

TEST(ZoneRulesTest, LocalNoteRawValues)
{
    // Each note must survive the way to text and back, and the text is matched with its case.
    for (Note note : { Note::normal, Note::skipped, Note::repeated })
        EXPECT_EQ(ZoneRules::localNote(ZoneRules::rawValue(note)), note);
    EXPECT_EQ(ZoneRules::rawValue(Note::skipped), QStringLiteral("skipped"));
    EXPECT_FALSE(ZoneRules::localNote(QStringLiteral("Normal")));
}

// Sets TZ for the system's own conversion and restores it afterwards.
class SystemZone {
public:
    // TZ belongs to the whole process, so while an object lives all local time conversions use its
    // file. The leading colon with an absolute path names a file rather than a rule string, and
    // tzset makes the C library take it up.
    explicit SystemZone(const QString& path)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ"))
    {
        ::setenv("TZ", QByteArray(":" + QFile::encodeName(path)).constData(), 1);
        ::tzset();
    }
    // An unset TZ and an empty one mean different zones, so a variable that was not there is
    // removed again rather than set to an empty value.
    ~SystemZone()
    {
        if (m_had)
            ::setenv("TZ", m_old.constData(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    // A copy would put the old value back twice, the first time while the other object is still in
    // use.
    SystemZone(const SystemZone&) = delete;
    SystemZone& operator=(const SystemZone&) = delete;

    // Answers for whatever zone is set at the moment, so it has to be called while a SystemZone
    // lives. The result is in seconds east of UTC.
    static int offset(std::int64_t utc)
    {
        const time_t t = time_t(utc);
        struct tm local { };
        ::localtime_r(&t, &local);
        return int(local.tm_gmtoff);
    }

private:
    bool m_had;
    QByteArray m_old;
};

// The path is what TZ gets; the name is the path below the root, such as Europe/Paris.
struct SystemFile {
    QString path;
    QString name;
    ZoneRules rules;
};

// Every TZif file of the system's rules folder, links left out (their targets
// are there too).
std::vector<SystemFile> systemZones()
{
    const QString root = QStringLiteral("/usr/share/zoneinfo");
    std::vector<SystemFile> files;
    QDirIterator it(root, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        // The folder also holds text tables and other files, which the magic tells apart.
        if (!bytes.startsWith("TZif"))
            continue;
        const QString name = path.mid(root.size() + 1);
        auto rules = ZoneRules::parse(bytes, name);
        // A file that fails to parse is reported and left out, and the others are still compared.
        EXPECT_TRUE(rules) << name.toStdString();
        if (rules)
            files.push_back({ path, name, std::move(*rules) });
    }
    return files;
}

// The instants at which the offset may change from 1900 to 2100: the file's
// transitions, then the footer's yearly switches.
std::vector<std::int64_t> changesOf(const ZoneRules& rules, std::int64_t from, std::int64_t to)
{
    std::vector<std::int64_t> changes;
    // The range includes its start but not its end, here as well as for the footer's changes.
    for (std::int64_t t : rules.transitions) {
        if (t >= from && t < to)
            changes.push_back(t);
    }
    const auto& f = rules.footer;
    if (f && f->dstOffset && f->start && f->end) {
        // The footer takes over after the last transition. Without transitions it applies from the
        // start of the range.
        const std::int64_t last = rules.transitions.empty() ? from : rules.transitions.back();
        // Begins in the year of the last transition, because the other change of that year may
        // still follow it. The comparison with the last transition drops those already in the
        // list.
        for (std::int64_t y = PosixTZ::yearOf(last); y <= 2100; ++y) {
            // Daylight time starts on the standard clock and ends on the daylight clock, so each
            // is converted with the offset in force just before it.
            for (std::int64_t t : { PosixTZ::instant(*f->start, y) - f->stdOffset,
                     PosixTZ::instant(*f->end, y) - *f->dstOffset }) {
                if (t > last && t >= from && t < to)
                    changes.push_back(t);
            }
        }
    }
    // South of the equator daylight time ends earlier in the year than it starts, so the pairs are
    // not in order. The caller that compares neighbours relies on sorted times.
    std::sort(changes.begin(), changes.end());
    return changes;
}

const std::int64_t k1900 = utc(1900, 1, 1);
// An exclusive end, so that the whole of 2100 is covered.
const std::int64_t k2101 = utc(2101, 1, 1);

TEST(ZoneRulesTest, AgreesWithTheSystemForEveryZone)
{
    const auto zones = systemZones();
    // Without installed zone files the loops would have nothing to compare and the test would pass
    // emptily.
    ASSERT_GT(zones.size(), 300u) << "is the tzdata package installed?";
    int failures = 0;
    size_t compared = 0;
    for (const SystemFile& zone : zones) {
        // Must live through the whole pass over this zone, since the static offset calls read the
        // zone it sets.
        SystemZone system(zone.path);
        std::vector<std::int64_t> instants;
        // Steps of 5 days, 7:13:11 shift both the time of day and the weekday, so samples do not
        // keep hitting the same hour.
        for (std::int64_t t = k1900; t < k2101; t += 5 * 86400 + 7 * 3600 + 13 * 60 + 11)
            instants.push_back(t);
        for (std::int64_t t : changesOf(zone.rules, k1900, k2101)) {
            // The last second before each change and the change itself, where an error of one
            // second would show.
            instants.push_back(t - 1);
            instants.push_back(t);
        }
        for (std::int64_t t : instants) {
            const int ours = zone.rules.offsetAtUTC(t);
            const int theirs = SystemZone::offset(t);
            ++compared;
            // The counter goes up only on a mismatch. Just the first 20 are described, but all are
            // counted for the check at the end.
            if (ours != theirs && ++failures <= 20)
                ADD_FAILURE() << zone.name.toStdString() << " at " << t << ": " << ours
                              << " but the system says " << theirs;
        }
    }
    EXPECT_EQ(failures, 0);
    std::cout << zones.size() << " zones, " << compared << " instants compared\n";
}

TEST(ZoneRulesTest, ResolvesLikeTheSystemAroundEveryChange)
{
    const auto zones = systemZones();
    ASSERT_GT(zones.size(), 300u);
    int failures = 0;
    for (const SystemFile& zone : zones) {
        SystemZone system(zone.path);
        // Three days are kept free at both ends, so that the looks before and after a change stay
        // within the range.
        const auto changes = changesOf(zone.rules, k1900 + 3 * 86400, k2101 - 3 * 86400);
        for (size_t i = 0; i < changes.size(); ++i) {
            const std::int64_t t = changes[i];
            // A day's look either way only sees one change at a time.
            if ((i > 0 && t - changes[i - 1] < 2 * 86400)
                || (i + 1 < changes.size() && changes[i + 1] - t < 2 * 86400))
                continue;
            const int before = SystemZone::offset(t - 1);
            const int after = SystemZone::offset(t);
            // Some transitions change only the abbreviation or the daylight flag. The clock does
            // not jump, so no local time is skipped or repeated.
            if (before == after)
                continue;
            const int low = std::min(before, after);
            const int high = std::max(before, after);
            // Between t + low and t + high lies the gap if the clock goes forward and the overlap
            // if it goes back. The samples are the second before, the first, the middle, the last
            // and the first after. For a change from -18000 to -14400 that is 1:59:59, 2:00, 2:30,
            // 2:59:59 and 3:00.
            for (std::int64_t local :
                { t + low - 1, t + low, t + (low + high) / 2, t + high - 1, t + high }) {
                // An offset fits if the system, at the instant it leads to, really uses that
                // offset.
                const bool beforeFits = SystemZone::offset(local - before) == before;
                const bool afterFits = SystemZone::offset(local - after) == after;
                // Both fit in an overlap, neither in a gap, and in both cases the offset before
                // the change is expected. Otherwise the one that fits is the plain answer.
                ZoneRules::Resolved expected;
                if (beforeFits && afterFits)
                    expected = { before, Note::repeated };
                else if (beforeFits)
                    expected = { before, Note::normal };
                else if (afterFits)
                    expected = { after, Note::normal };
                else
                    expected = { before, Note::skipped };
                const auto ours = zone.rules.resolveLocal(local);
                if (!(ours == expected) && ++failures <= 20)
                    ADD_FAILURE() << zone.name.toStdString() << " at local " << local << ": " << ours.offset
                                  << " " << ZoneRules::rawValue(ours.note).toStdString() << ", expected "
                                  << expected.offset << " "
                                  << ZoneRules::rawValue(expected.note).toStdString();
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

} // namespace
} // namespace vt
