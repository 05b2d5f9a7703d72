/*
 * Checks the text made from dates: GPS timestamps from seconds since 2001, formatters with a fixed
 * zone, and formatters that follow the system zone. Fixed results are compared with literal
 * strings, while local ones are compared with Qt's own conversion, so the tests hold in whatever
 * zone the machine is set to.
 */
#include "capture/DateText.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace vt {
namespace {

TEST(DateTextTest, GPSTimestamps)
{
    // 2023-05-06 07:08:09 UTC as seconds since 2001.
    const double base = 1683356889.0 - 978307200.0;
    auto at = [](double t) { return PlistDate { t }; };
    EXPECT_EQ(DateText::gpsTimestamp(at(base), false), QStringLiteral("2023-05-06"));
    EXPECT_EQ(DateText::gpsTimestamp(at(base), true), QStringLiteral("2023-05-06 07:08:09"));
    EXPECT_EQ(DateText::gpsTimestamp(at(base + 0.5), true), QStringLiteral("2023-05-06 07:08:09.5"));
    EXPECT_EQ(DateText::gpsTimestamp(at(base + 0.12), true), QStringLiteral("2023-05-06 07:08:09.12"));
    // Leading zeros of the fraction stay, while trailing ones go: 0.5 above is .5, not .500.
    EXPECT_EQ(DateText::gpsTimestamp(at(base + 0.007), true), QStringLiteral("2023-05-06 07:08:09.007"));
    // The fraction is cut to milliseconds. Rounding 0.9999 would carry into second 10.
    EXPECT_EQ(DateText::gpsTimestamp(at(base + 0.9999), true), QStringLiteral("2023-05-06 07:08:09.999"));
    // Before 2001 the seconds round down, so -0.25 is 23:59:59 plus .75.
    EXPECT_EQ(DateText::gpsTimestamp(at(-0.25), true), QStringLiteral("2000-12-31 23:59:59.75"));
}

TEST(DateTextTest, FixedFormattersIgnoreTheLocale)
{
    // The default locale belongs to the whole process, so it is kept here and put back at the end
    // for later tests.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const QDateTime instant = QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9), Qt::UTC);
    EXPECT_EQ(DateText::gpsSeconds().string(instant), QStringLiteral("2023-05-06 07:08:09"));
    // Nine hours east of UTC, 07:08:09 becomes 16:08:09.
    EXPECT_EQ(DateText::formatter(QStringLiteral("yyyy:MM:dd HH:mm:ss"), QTimeZone(3600 * 9)).string(instant),
        QStringLiteral("2023:05:06 16:08:09"));
    QLocale::setDefault(before);
}

TEST(DateTextTest, LocalFormattersUseTheSystemZone)
{
    const QDateTime instant = QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9), Qt::UTC);
    EXPECT_EQ(DateText::localDayTime().string(instant),
        instant.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    EXPECT_EQ(
        DateText::localDay().string(instant), instant.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")));
    const auto back = DateText::localDayTime().date(DateText::localDayTime().string(instant));
    ASSERT_TRUE(back);
    // The text holds whole seconds, so the round trip is compared in seconds.
    EXPECT_EQ(back->toSecsSinceEpoch(), instant.toSecsSinceEpoch());
}

} // namespace
} // namespace vt
