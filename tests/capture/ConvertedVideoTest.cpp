/*
 * Pins down how a video's converter is picked from its software strings, which times count as an
 * export next to a file's dates, and which camera name a GoPro firmware string gives. The
 * functions under test are static and get literal values, so the tests share no state and can run
 * in any order. Input that allows no answer must give std::nullopt, or false for the time window.
 */
#include "capture/ConvertedVideo.h"
#include "capture/GoProFirmware.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(ConvertedVideoTest, ConverterNames)
{
    // The empty first entry and the camera's own name are passed over, so the third entry is the
    // answer.
    EXPECT_EQ(ConvertedVideo::converter(
                  { std::nullopt, QStringLiteral("Camera 1.0"), QStringLiteral("lavf58.76.100") }),
        QStringLiteral("lavf58.76.100"));
    // Both entries name a converter here, and the earlier one wins.
    EXPECT_EQ(
        ConvertedVideo::converter({ QStringLiteral("HandBrake 1.6.1 2023012300"), QStringLiteral("Lavf60") }),
        QStringLiteral("HandBrake 1.6.1 2023012300"));
    // A bare version number names no converter.
    EXPECT_EQ(ConvertedVideo::converter({ QStringLiteral("17.1"), std::nullopt }), std::nullopt);
    EXPECT_EQ(ConvertedVideo::converter({}), std::nullopt);
}

TEST(ConvertedVideoTest, ExportWindow)
{
    const QDateTime created(QDate(2023, 5, 6), QTime(10, 0, 0), Qt::UTC);
    const QDateTime modified(QDate(2023, 5, 6), QTime(10, 5, 0), Qt::UTC);
    auto at = [](int h, int m, int s) { return QDateTime(QDate(2023, 5, 6), QTime(h, m, s), Qt::UTC); };
    // The window runs from 600 s before the creation date to 600 s after the modification date,
    // both ends included: 10:00:00 gives 9:50:00 and 10:05:00 gives 10:15:00.
    EXPECT_TRUE(ConvertedVideo::isExportTime(at(9, 50, 0), created, modified));
    EXPECT_TRUE(ConvertedVideo::isExportTime(at(10, 15, 0), created, modified));
    EXPECT_FALSE(ConvertedVideo::isExportTime(at(9, 49, 59), created, modified));
    EXPECT_FALSE(ConvertedVideo::isExportTime(at(10, 15, 1), created, modified));
    // One date alone makes a window of 600 s around it.
    EXPECT_TRUE(ConvertedVideo::isExportTime(at(10, 10, 0), created, std::nullopt));
    EXPECT_FALSE(ConvertedVideo::isExportTime(at(10, 10, 1), created, std::nullopt));
    EXPECT_TRUE(ConvertedVideo::isExportTime(at(9, 55, 0), std::nullopt, modified));
    EXPECT_FALSE(ConvertedVideo::isExportTime(at(9, 54, 59), std::nullopt, modified));
    EXPECT_FALSE(ConvertedVideo::isExportTime(at(10, 0, 0), std::nullopt, std::nullopt));
}

TEST(GoProFirmwareTest, CameraNames)
{
    EXPECT_EQ(GoProFirmware::cameras().size(), 29);
    EXPECT_EQ(GoProFirmware::device(QStringLiteral("HD9.01.01.60.00")), QStringLiteral("GoPro HERO9 Black"));
    // Spaces and line breaks around the firmware string must not spoil the match.
    EXPECT_EQ(GoProFirmware::device(QStringLiteral(" H24.03.02.00.00\n")), QStringLiteral("GoPro HERO"));
    EXPECT_EQ(GoProFirmware::device(QStringLiteral("HD3.10")), QStringLiteral("GoPro HERO3+ Silver Edition"));
    EXPECT_EQ(GoProFirmware::device(QStringLiteral("XX1.01.00")), std::nullopt);
    // The model prefix alone is not enough, and the next case shows that letter case counts.
    EXPECT_EQ(GoProFirmware::device(QStringLiteral("HD9")), std::nullopt);
    EXPECT_EQ(GoProFirmware::device(QStringLiteral("hd9.01.01")), std::nullopt);
    EXPECT_EQ(GoProFirmware::device(std::nullopt), std::nullopt);
}

} // namespace
} // namespace vt
