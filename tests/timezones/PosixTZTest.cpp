/*
 * Checks how PosixTZ reads a time zone string of the POSIX TZ kind and turns it into offsets from
 * UTC. The tests go from the outside in: which strings parse() takes, which fields it fills, and
 * which offset offsetAtUTC() gives on either side of a switch. Below that, instant(),
 * daysFromCivil() and yearOf() are checked by themselves. utc() builds expected instants from
 * daysFromCivil(), so when the fixed day numbers in CivilDays fail, look there first: other
 * failures may only follow from it.
 */
#include "timezones/PosixTZ.h"

#include <gtest/gtest.h>

#include <limits>

namespace vt {
namespace {

using Rule = PosixTZ::Rule;

// Seconds since 1970-01-01 00:00 UTC. The parts are simply added, so utc(1970, 1, 2, 1) is 86400 +
// 3600 = 90000.
std::int64_t utc(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    return PosixTZ::daysFromCivil(y, m, d) * 86400 + hh * 3600 + mm * 60 + ss;
}

TEST(PosixTZTest, AcceptsAndRefusesStrings)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    // Many rows stand on either side of a limit: hours go up to 167, J days from 1 to 365, plain
    // days from 0 to 365, and 60 minutes or seconds are too many. The whole string must be used
    // up, so one space, comma or letter too many refuses it.
    const Case cases[] = {
        { "EST5", true },
        { "EST5EDT,M3.2.0,M11.1.0", true },
        { "<+0330>-3:30", true },
        { "<+03>-3", true },
        { "<a>b>1", false }, // the name ends at the first ">"
        { "<>5", false },
        { "<+03", false },
        { "ES5", false },
        { "EST", false },
        { "EST+5", true },
        { "EST-5:30:15", true },
        { "EST5:60", false },
        { "EST5:", false },
        { "EST5:30:", false },
        { "EST5:30:60", false },
        { "EST167", true },
        { "EST168", false },
        { "EST5EDT", false }, // a daylight name needs rules
        { "EST5EDT4", false },
        { "EST5EDT,M3.2.0", false },
        { "EST5EDT,M3.2.0,", false },
        { "EST5EDT,M3.2.0,M11.1.0x", false },
        { "EST5EDT,M3.2.0,M11.1.0,", false },
        { "EST5ED,M3.2.0,M11.1.0", false },
        { "EST5EDT4,M3.2.0/-1,M11.1.0/167", true },
        { "EST5EDT4,M3.2.0/168,M11.1.0", false },
        { "EST5EDT,M13.1.0,M11.1.0", false },
        { "EST5EDT,M0.1.0,M11.1.0", false },
        { "EST5EDT,M3.6.0,M11.1.0", false },
        { "EST5EDT,M3.0.0,M11.1.0", false },
        { "EST5EDT,M3.1.7,M11.1.0", false },
        { "EST5EDT,M3.1,M11.1.0", false },
        { "EST5EDT,J0,J365", false },
        { "EST5EDT,J1,J365", true },
        { "EST5EDT,J1,J366", false },
        { "EST5EDT,0,365", true },
        { "EST5EDT,0,366", false },
        { "EST5EDT,X,0", false },
        { "EST100001", false },
        { "", false },
        { "5EST", false },
        { " EST5", false },
        { "EST5 ", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PosixTZ::parse(QString::fromUtf8(c.text)).has_value(), c.accepted) << c.text;
}

TEST(PosixTZTest, ParsesFields)
{
    const auto standardOnly = PosixTZ::parse(QStringLiteral("EST5"));
    ASSERT_TRUE(standardOnly);
    // The string counts hours west of Greenwich, stdOffset seconds east of it, so the sign turns:
    // 5 becomes -5 * 3600 = -18000.
    EXPECT_EQ(standardOnly->stdOffset, -18000);
    EXPECT_FALSE(standardOnly->dstOffset);
    EXPECT_FALSE(standardOnly->start);
    EXPECT_FALSE(standardOnly->end);
    for (std::int64_t t : { std::int64_t(0), utc(2050, 7, 1), utc(1800, 1, 1) })
        EXPECT_EQ(standardOnly->offsetAtUTC(t), -18000);

    const auto us = PosixTZ::parse(QStringLiteral("EST5EDT,M3.2.0,M11.1.0"));
    ASSERT_TRUE(us);
    // Parts left out of the string get defaults: daylight time is an hour ahead of standard time,
    // -18000 + 3600 = -14400, and a rule without "/time" switches at 02:00, which is 7200.
    PosixTZ expected;
    expected.stdOffset = -18000;
    expected.dstOffset = -14400;
    expected.start = Rule { PosixTZ::Month { 3, 2, 0 }, 7200 };
    expected.end = Rule { PosixTZ::Month { 11, 1, 0 }, 7200 };
    EXPECT_EQ(*us, expected);

    // A rule time may be negative or above 24 hours. It is kept as it stands, -1 as -3600 and 25
    // as 90000, and not carried over into the day number.
    const auto explicitDaylight = PosixTZ::parse(QStringLiteral("<-03>3<-02>+2:30:15,J60/-1,100/25"));
    ASSERT_TRUE(explicitDaylight);
    EXPECT_EQ(explicitDaylight->stdOffset, -10800);
    EXPECT_EQ(explicitDaylight->dstOffset, -(2 * 3600 + 30 * 60 + 15));
    EXPECT_EQ(explicitDaylight->start, (Rule { PosixTZ::JulianNoLeap { 60 }, -3600 }));
    EXPECT_EQ(explicitDaylight->end, (Rule { PosixTZ::ZeroBased { 100 }, 25 * 3600 }));

    const auto bracketed = PosixTZ::parse(QStringLiteral("<+0330>-3:30"));
    ASSERT_TRUE(bracketed);
    // The sign covers the minutes too: 3 * 3600 + 30 * 60 = 12600. Applied to the hours alone it
    // would give 9000.
    EXPECT_EQ(bracketed->stdOffset, 12600);
    // Any byte but ">" may stand in a bracketed name.
    EXPECT_TRUE(PosixTZ::parse(QStringLiteral("<\u00fc \u20ac,>1")));
}

TEST(PosixTZTest, UsRuleSwitchesAtTwoLocal)
{
    const auto us = *PosixTZ::parse(QStringLiteral("EST5EDT,M3.2.0,M11.1.0"));
    // 2024: daylight time from March 10 02:00 EST to November 3 02:00 EDT.
    EXPECT_EQ(us.offsetAtUTC(utc(2024, 3, 10, 7) - 1), -18000);
    // The start is read in standard time, so 02:00 EST is 07:00 UTC. The instant of the switch
    // already has the new offset.
    EXPECT_EQ(us.offsetAtUTC(utc(2024, 3, 10, 7)), -14400);
    // The end is read in daylight time, so 02:00 EDT is 06:00 UTC, not 07:00.
    EXPECT_EQ(us.offsetAtUTC(utc(2024, 11, 3, 6) - 1), -14400);
    EXPECT_EQ(us.offsetAtUTC(utc(2024, 11, 3, 6)), -18000);
    EXPECT_EQ(us.offsetAtUTC(utc(2024, 1, 1)), -18000);
    EXPECT_EQ(us.offsetAtUTC(utc(2024, 7, 1)), -14400);
}

TEST(PosixTZTest, SouthernRuleIsDaylightInJanuary)
{
    // Daylight time from the first Sunday of October to the first Sunday of April.
    const auto sydney = *PosixTZ::parse(QStringLiteral("AEST-10AEDT,M10.1.0,M4.1.0/3"));
    // The start comes later in the year than the end here, so "from start to end" within one year
    // would never hold. January and late December must both count as daylight time.
    EXPECT_EQ(sydney.offsetAtUTC(utc(2030, 1, 15)), 39600);
    EXPECT_EQ(sydney.offsetAtUTC(utc(2030, 7, 15)), 36000);
    EXPECT_EQ(sydney.offsetAtUTC(utc(2030, 12, 31, 23)), 39600);
    // 2030-04-07 03:00 AEDT is 2030-04-06 16:00 UTC.
    EXPECT_EQ(sydney.offsetAtUTC(utc(2030, 4, 6, 16) - 1), 39600);
    EXPECT_EQ(sydney.offsetAtUTC(utc(2030, 4, 6, 16)), 36000);
}

TEST(PosixTZTest, RuleDays)
{
    struct Case {
        const char* what;
        Rule rule;
        int year;
        std::int64_t expected;
    };
    // instant() gets no offset: its result is the rule's wall clock time counted as if it were
    // UTC. The lambda adds the 02:00 that most rows use.
    const auto day = [](int y, int m, int d) { return PosixTZ::daysFromCivil(y, m, d) * 86400 + 7200; };
    const Case cases[] = {
        // October 2023 has five Sundays (1 to 29), October 2025 four (5 to 26).
        { "last Sunday, five in the month", { PosixTZ::Month { 10, 5, 0 }, 7200 }, 2023, day(2023, 10, 29) },
        { "last Sunday, four in the month", { PosixTZ::Month { 10, 5, 0 }, 7200 }, 2025, day(2025, 10, 26) },
        { "first Sunday", { PosixTZ::Month { 10, 1, 0 }, 7200 }, 2025, day(2025, 10, 5) },
        { "second Saturday", { PosixTZ::Month { 3, 2, 6 }, 7200 }, 2025, day(2025, 3, 8) },
        { "last day of December", { PosixTZ::Month { 12, 5, 3 }, 7200 }, 2025, day(2025, 12, 31) },
        { "J60 in a leap year", { PosixTZ::JulianNoLeap { 60 }, 7200 }, 2024, day(2024, 3, 1) },
        { "J60 in a common year", { PosixTZ::JulianNoLeap { 60 }, 7200 }, 2023, day(2023, 3, 1) },
        { "J59", { PosixTZ::JulianNoLeap { 59 }, 7200 }, 2024, day(2024, 2, 28) },
        { "J365 in a leap year", { PosixTZ::JulianNoLeap { 365 }, 7200 }, 2024, day(2024, 12, 31) },
        { "59 in a leap year", { PosixTZ::ZeroBased { 59 }, 7200 }, 2024, day(2024, 2, 29) },
        { "59 in a common year", { PosixTZ::ZeroBased { 59 }, 7200 }, 2023, day(2023, 3, 1) },
        { "365 in a leap year", { PosixTZ::ZeroBased { 365 }, 7200 }, 2024, day(2024, 12, 31) },
        { "time -1", { PosixTZ::ZeroBased { 0 }, -3600 }, 2025, day(2025, 1, 1) - 7200 - 3600 },
        { "time 25", { PosixTZ::ZeroBased { 0 }, 25 * 3600 }, 2025, day(2025, 1, 2) - 7200 + 3600 },
    };
    // The two "time" rows take those 7200 seconds off again. "time -1" lands on 2024-12-31 23:00
    // and "time 25" on 2025-01-02 01:00, so an instant can leave its rule's day and even its year.
    for (const Case& c : cases)
        EXPECT_EQ(PosixTZ::instant(c.rule, c.year), c.expected) << c.what;
}

TEST(PosixTZTest, CivilDays)
{
    EXPECT_EQ(PosixTZ::daysFromCivil(1970, 1, 1), 0);
    EXPECT_EQ(PosixTZ::daysFromCivil(2000, 3, 1), 11017);
    EXPECT_EQ(PosixTZ::daysFromCivil(1969, 12, 31), -1);
    EXPECT_EQ(PosixTZ::daysFromCivil(1600, 1, 1), -135140);
    EXPECT_EQ(PosixTZ::yearOf(0), 1970);
    EXPECT_EQ(PosixTZ::yearOf(-1), 1969);
    EXPECT_EQ(PosixTZ::yearOf(utc(2024, 12, 31, 23, 59, 59)), 2024);
    EXPECT_EQ(PosixTZ::yearOf(utc(2025, 1, 1)), 2025);
    // -4000 is a multiple of 400 and so a leap year, which gives it a February 29.
    EXPECT_EQ(PosixTZ::yearOf(utc(-4000, 2, 29)), -4000);
    // Tries both sides of each New Year. The range holds 1900 and 2100, which have no leap day,
    // and 2000, which has one.
    for (int y = 1890; y <= 2110; ++y) {
        EXPECT_EQ(PosixTZ::yearOf(utc(y, 1, 1)), y);
        EXPECT_EQ(PosixTZ::yearOf(utc(y, 1, 1) - 1), y - 1);
    }
}

TEST(PosixTZTest, ExtremeInstantsStayDefined)
{
    // The times push the switches out of their year: the start falls in the December before, and
    // the end can fall in the January after.
    const auto rule = *PosixTZ::parse(QStringLiteral("<+14>-14<+15>-15,M1.1.0/-167,M12.5.6/167"));
    constexpr auto lo = std::numeric_limits<std::int64_t>::min();
    constexpr auto hi = std::numeric_limits<std::int64_t>::max();
    // Adding 15 hours to an instant this close to the limit would overflow, which is undefined for
    // signed integers. Either of the two offsets will do.
    for (std::int64_t t : { lo, lo + 1, hi - 1, hi }) {
        const int offset = rule.offsetAtUTC(t);
        EXPECT_TRUE(offset == 50400 || offset == 54000) << t;
    }
    EXPECT_GT(PosixTZ::yearOf(hi), 290000000000);
    EXPECT_LT(PosixTZ::yearOf(lo), -290000000000);
    // Results that do not fit into 64 bits stop at the nearest limit instead of wrapping round.
    EXPECT_EQ(PosixTZ::instant(Rule { PosixTZ::ZeroBased { 0 }, 0 }, hi), hi);
    EXPECT_EQ(PosixTZ::daysFromCivil(lo, 1, 1), lo);
}

} // namespace
} // namespace vt
