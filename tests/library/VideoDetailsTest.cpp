/*
 * Pins how camera facts are picked out of a video's metadata: which of several candidate texts is
 * used, how a position string is read, and how a frame rate is written. Two maps and an optional
 * model name go into one call, and the resulting record is compared field by field. The position
 * parser and the frame rate text are also called directly, since their edge cases need no maps.
 */
#include "library/VideoDetails.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using Map = QMap<QString, QString>;

TEST(VideoDetailsTest, FirstUsableTextWins)
{
    // The blank make must count as absent, and the software text carries a trailing NUL as its
    // fifth character, which must not reach the result.
    const Map keys { { "com.apple.quicktime.make", " \n" }, { "com.android.manufacturer", "Android Maker" },
        { "com.android.model", "Android Model" },
        { "com.apple.quicktime.software", QString::fromUtf8("17.1\0", 5) },
        { "com.apple.quicktime.camera.lens_model", " Back Camera " } };
    const Map userData { { "make", " Camera Maker\n" }, { "software", "Firmware 2" },
        { "firmware", "HD9.01" } };
    const VideoDetails::Found found = VideoDetails::from(keys, userData, QStringLiteral("Drone"));
    // The user data's make beats com.android.manufacturer, so the Android keys are a later
    // fallback than the user data.
    EXPECT_EQ(found.make, QStringLiteral("Camera Maker"));
    EXPECT_EQ(found.model, QStringLiteral("Drone"));
    EXPECT_EQ(found.software, QStringLiteral("17.1"));
    EXPECT_EQ(found.lens, QStringLiteral("Back Camera"));
    EXPECT_EQ(found.firmware, QStringLiteral("HD9.01"));
    EXPECT_EQ(found.latitude, std::nullopt);

    // Without user data and with a blank model argument, the Android keys supply make and model.
    const VideoDetails::Found android = VideoDetails::from(keys, {}, QStringLiteral("  "));
    EXPECT_EQ(android.make, QStringLiteral("Android Maker"));
    EXPECT_EQ(android.model, QStringLiteral("Android Model"));
    EXPECT_EQ(android.software, QStringLiteral("17.1"));
    EXPECT_EQ(VideoDetails::from({}, {}, std::nullopt), VideoDetails::Found());
}

TEST(VideoDetailsTest, PositionFromTheKeyEvenWhenItDoesNotParse)
{
    const Map userData { { "location", "+48.8584+002.2945/" } };
    const VideoDetails::Found fromUserData = VideoDetails::from({}, userData, std::nullopt);
    EXPECT_EQ(fromUserData.latitude, 48.8584);
    EXPECT_EQ(fromUserData.longitude, 2.2945);
    EXPECT_EQ(fromUserData.altitude, std::nullopt);

    // The key is present but unreadable, and the good location in the user data is still not used:
    // presence decides the source, not a successful parse.
    const Map keys { { "com.apple.quicktime.location.ISO6709", "somewhere" } };
    const VideoDetails::Found unreadable = VideoDetails::from(keys, userData, std::nullopt);
    EXPECT_EQ(unreadable.latitude, std::nullopt);
    EXPECT_EQ(unreadable.longitude, std::nullopt);
}

TEST(VideoDetailsTest, ISO6709Positions)
{
    using P = VideoDetails::Position;
    EXPECT_EQ(VideoDetails::iso6709("+37.3349-122.0090+030.000/"), P({ 37.3349, -122.0090, 30.0 }));
    EXPECT_EQ(VideoDetails::iso6709(" +37.3349-122.0090/ "), P({ 37.3349, -122.0090, std::nullopt }));
    EXPECT_EQ(VideoDetails::iso6709("+37.3349-122.0090"), P({ 37.3349, -122.0090, std::nullopt }));
    EXPECT_EQ(VideoDetails::iso6709("-90+180-1.5/"), P({ -90, 180, -1.5 }));
    // A sign without digits costs only the altitude; the position stays.
    EXPECT_EQ(VideoDetails::iso6709("+10+20+/"), P({ 10, 20, std::nullopt }));
    // Zero for both coordinates counts as no position, although both are in range.
    EXPECT_EQ(VideoDetails::iso6709("+00.0000+000.0000/"), std::nullopt);
    EXPECT_EQ(VideoDetails::iso6709("+95.0-10.0/"), std::nullopt);
    EXPECT_EQ(VideoDetails::iso6709("+45.0-180.5/"), std::nullopt);
    EXPECT_EQ(VideoDetails::iso6709("+37.3349/"), std::nullopt);
    EXPECT_EQ(VideoDetails::iso6709("+37.3349 -122.0090/"), std::nullopt);
    EXPECT_EQ(VideoDetails::iso6709("+37.33.49-122.0090/"), std::nullopt);
    EXPECT_EQ(VideoDetails::iso6709("+37.3349-122.0090CRSWGS_84/"), std::nullopt);
    EXPECT_EQ(VideoDetails::iso6709(""), std::nullopt);
}

TEST(VideoDetailsTest, FrameRateTexts)
{
    EXPECT_EQ(VideoDetails::frameRateText(29.97), QStringLiteral("29.97 fps"));
    EXPECT_EQ(VideoDetails::frameRateText(23.976), QStringLiteral("23.98 fps"));
    EXPECT_EQ(VideoDetails::frameRateText(30), QStringLiteral("30 fps"));
    EXPECT_EQ(VideoDetails::frameRateText(12.5), QStringLiteral("12.50 fps"));
    // Two decimals are written unless they round to a whole number: 59.999 becomes 60.00 and so
    // "60", while 12.5 keeps "12.50".
    EXPECT_EQ(VideoDetails::frameRateText(59.999), QStringLiteral("60 fps"));
    EXPECT_EQ(VideoDetails::frameRateText(0.125), QStringLiteral("0.13 fps"));
}

} // namespace
} // namespace vt
