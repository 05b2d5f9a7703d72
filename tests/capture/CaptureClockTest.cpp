/*
 * Checks the text level of capture times: recorded date texts become clocks such as "2023:05:06
 * 07:08:09", offset texts become "+05:30", one text is split into both, and instants are written
 * out or read back. Two tests run tables in which a null pointer stands for an expected
 * std::nullopt. The clock is a wall time and is not shifted by an offset beside it; the parser is
 * where it gets read as UTC. The tests share no state, so their order is free.
 */
#include "capture/CaptureClock.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// An empty literal becomes an optional that holds an empty string, so the "" rows test empty text.
// A missing value is a different input and is checked after each loop.
std::optional<QString> text(const char* value)
{
    return QString::fromUtf8(value);
}

struct ClockCase {
    const char* recorded;
    const char* clock; // nullptr: none
};

TEST(CaptureClockTest, NormalizesRecordedDateTimes)
{
    // Blanks and line breaks around the text go first, then 19 characters count.
    // "2023-05-06T07:08:09.123+02:00" therefore loses its fraction and offset but keeps hour 07.
    // The date must exist in the calendar: 29 February 2024 passes, 30 February 2023 does not.
    const ClockCase cases[] = {
        { "2023-05-06T07:08:09.123+02:00", "2023:05:06 07:08:09" },
        { "  2023:05:06 07:08:09\n", "2023:05:06 07:08:09" },
        { "2023:05:06 07:08:09", "2023:05:06 07:08:09" },
        { "2023-05-06 07:08:09Z", "2023:05:06 07:08:09" },
        { "2024:02:29 23:59:59", "2024:02:29 23:59:59" },
        { "0000:00:00 00:00:00", nullptr },
        { "0000:05:06 07:08:09", nullptr },
        { "2023:02:30 10:00:00", nullptr },
        { "2023:05:06 25:00:00", nullptr },
        { "2023:13:06 07:08:09", nullptr },
        { "2023/05/06 07:08:09", nullptr },
        { "2023:05:06 07:08:0", nullptr }, // 18 characters
        { "2023:05:06_07:08:09", nullptr },
        { "2023:05:06 07-08-09", nullptr },
        { "2023:0a:06 07:08:09", nullptr },
        { "", nullptr },
    };
    for (const ClockCase& c : cases) {
        const auto result = CaptureClock::normalized(text(c.recorded));
        if (c.clock) {
            EXPECT_EQ(result, std::optional<QString>(QString::fromUtf8(c.clock))) << c.recorded;
        } else {
            EXPECT_EQ(result, std::nullopt) << c.recorded;
        }
    }
    EXPECT_EQ(CaptureClock::normalized(std::nullopt), std::nullopt);
}

TEST(CaptureClockTest, CountsCharactersAsTheUserSeesThem)
{
    // A combining mark belongs to the character before it: the 19th character
    // is then no digit.
    EXPECT_EQ(CaptureClock::normalized(QString::fromUtf8("2023:05:06 07:08:09\u0301")), std::nullopt);
    // Text after the 19th character cannot rescue a clock whose last digit carries the mark.
    EXPECT_EQ(CaptureClock::normalized(QString::fromUtf8("2023:05:06 07:08:09\u0301+02:00")), std::nullopt);
    // Here the mark sits on the dot, the 20th character, so the clock before it stands.
    EXPECT_EQ(CaptureClock::normalized(QString::fromUtf8("2023:05:06 07:08:09.\u0301")),
        QStringLiteral("2023:05:06 07:08:09"));
}

struct OffsetCase {
    const char* recorded;
    const char* offset;
};

TEST(CaptureClockTest, OffsetTexts)
{
    // Hours go up to 14 and minutes up to 59, so "+14:30" passes while "+15:00" and "+05:60" fail.
    // The separator may stand anywhere: "+1:000" holds the digits 1000 and gives "+10:00". Two
    // digits mean whole hours, as "-08" shows, but one or three are refused.
    const OffsetCase cases[] = {
        { "Z", "+00:00" }, { "+0530", "+05:30" }, { "+05:30", "+05:30" }, { "+05'30'", "+05:30" },
        { "-08", "-08:00" }, { " +02:00 ", "+02:00" }, { "+14:30", "+14:30" }, { "-00:00", "-00:00" },
        { "+00:59", "+00:59" }, { "+5", nullptr }, { "+053", nullptr }, { "+15:00", nullptr },
        { "+05:60", nullptr }, { "UTC", nullptr }, { "05:00", nullptr }, { "z", nullptr }, { "", nullptr },
        { "+09:00", "+09:00" }, { "-14:59", "-14:59" }, { "-15:00", nullptr }, { "+08:99", nullptr },
        { "+1:000", "+10:00" }, { "+10:0a", nullptr }, { "+10-00", "+10:00" },
        { "+\u0660\u0665", nullptr }, // numbers that are not ASCII digits
        { "\n+02:00", nullptr }, // line breaks are not trimmed
    };
    for (const OffsetCase& c : cases) {
        const auto result = CaptureClock::offsetText(text(c.recorded));
        if (c.offset) {
            EXPECT_EQ(result, std::optional<QString>(QString::fromUtf8(c.offset))) << c.recorded;
        } else {
            EXPECT_EQ(result, std::nullopt) << c.recorded;
        }
    }
    EXPECT_EQ(CaptureClock::offsetText(std::nullopt), std::nullopt);
}

TEST(CaptureClockTest, SplitsDatesWithOffsets)
{
    using Split = CaptureClock::ClockWithOffset;
    const QString clock = QStringLiteral("2023:05:06 07:08:09");
    EXPECT_EQ(CaptureClock::splitDateWithOffset(QStringLiteral("2023:05:06 07:08:09.123-07:00")),
        Split({ clock, QStringLiteral("-07:00") }));
    EXPECT_EQ(CaptureClock::splitDateWithOffset(QStringLiteral("2023-05-06T07:08:09Z")),
        Split({ clock, QStringLiteral("+00:00") }));
    EXPECT_EQ(CaptureClock::splitDateWithOffset(QStringLiteral("2023:05:06 07:08:09")),
        Split({ clock, std::nullopt }));
    EXPECT_EQ(CaptureClock::splitDateWithOffset(QStringLiteral("2023:05:06 07:08:09 +0200")),
        Split({ clock, QStringLiteral("+02:00") }));
    EXPECT_EQ(CaptureClock::splitDateWithOffset(QStringLiteral("2023-05-06T07:08:09+0200")),
        Split({ clock, QStringLiteral("+02:00") }));
    // A tail that is no offset costs only the offset; the clock is still returned.
    EXPECT_EQ(CaptureClock::splitDateWithOffset(QStringLiteral("2023:05:06 07:08:09 CEST")),
        Split({ clock, std::nullopt }));
    // Without a readable clock there is no pair at all, not a pair with an empty clock.
    EXPECT_EQ(CaptureClock::splitDateWithOffset(QStringLiteral("yesterday")), std::nullopt);
}

TEST(CaptureClockTest, DayTimeWithSubseconds)
{
    const QDateTime instant = QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9), Qt::UTC);
    EXPECT_EQ(CaptureClock::dayTime(instant, std::nullopt), QStringLiteral("2023-05-06 07:08:09"));
    // An empty text must not leave a dot behind.
    EXPECT_EQ(CaptureClock::dayTime(instant, QString()), QStringLiteral("2023-05-06 07:08:09"));
    // Characters other than digits drop out, so "12a3" gives .123.
    EXPECT_EQ(
        CaptureClock::dayTime(instant, QStringLiteral("12a3")), QStringLiteral("2023-05-06 07:08:09.123"));
    // The digits are a decimal fraction: "5" is half a second, and padding it to "005" would
    // change the time.
    EXPECT_EQ(CaptureClock::dayTime(instant, QStringLiteral("5")), QStringLiteral("2023-05-06 07:08:09.5"));
    EXPECT_EQ(
        CaptureClock::dayTime(instant, QStringLiteral("045")), QStringLiteral("2023-05-06 07:08:09.045"));
    EXPECT_EQ(
        CaptureClock::dayTime(instant, QStringLiteral("123456")), QStringLiteral("2023-05-06 07:08:09.123"));
    // The same instant given in another zone is still written in UTC.
    EXPECT_EQ(CaptureClock::dayTime(instant.toOffsetFromUtc(7200), std::nullopt),
        QStringLiteral("2023-05-06 07:08:09"));
}

TEST(CaptureClockTest, ParserReadsClocksAsUTC)
{
    const auto instant = CaptureClock::parser().date(QStringLiteral("2023:05:06 07:08:09"));
    ASSERT_TRUE(instant);
    // 19483 days of 86400 s plus 25689 s for 07:08:09 make 1683356889.
    EXPECT_EQ(instant->toSecsSinceEpoch(), 1683356889);
    EXPECT_EQ(CaptureClock::parser().string(*instant), QStringLiteral("2023:05:06 07:08:09"));
    // The parser does not trim as normalized() does, so a trailing blank makes it fail.
    EXPECT_FALSE(CaptureClock::parser().date(QStringLiteral("2023:05:06 07:08:09 ")));
    // Day arithmetic in the calendar and UTC: the day after a leap day.
    const QDateTime next = CaptureClock::parser().date(QStringLiteral("2024:02:29 23:30:00"))->addDays(1);
    EXPECT_EQ(next.date().month(CaptureClock::calendar()), 3);
    // At 23:30 a zone one hour ahead of UTC would already write 2 March.
    EXPECT_EQ(CaptureClock::parser().string(next), QStringLiteral("2024:03:01 23:30:00"));
    EXPECT_FALSE(CaptureClock::parser().date(QStringLiteral("2023:5:06 07:08:09")));
}

} // namespace
} // namespace vt
