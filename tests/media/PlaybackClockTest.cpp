#include "media/PlaybackClock.h"
#include "media/AudioPlateLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vt {
namespace {

TEST(PlaybackClock, Texts)
{
    const QString placeholder = QStringLiteral("\u2013:\u2013\u2013");
    const std::pair<double, QString> cases[] = {
        { 0, "0:00" },
        { 59.9, "0:59" },
        { 61, "1:01" },
        { 3599.5, "59:59" },
        { 3600, "1:00:00" },
        { 3725, "1:02:05" },
        { 36000, "10:00:00" },
        { -0.0, "0:00" },
        { -1, placeholder },
        { std::numeric_limits<double>::infinity(), placeholder },
        { std::numeric_limits<double>::quiet_NaN(), placeholder },
        { 1e19, placeholder },
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(PlaybackClock::text(seconds), text) << seconds;
    EXPECT_EQ(PlaybackClock::pair(12, std::numeric_limits<double>::quiet_NaN()), "0:12 / " + placeholder);
}

TEST(AudioPlateLayout, TheBarAndThePicture)
{
    struct Case {
        double width;
        double barX, barWidth;
    };
    for (const Case& c : { Case { 1000, 220, 560 }, Case { 400, 16, 368 }, Case { 20, 10, 0 } }) {
        const QRectF bar = AudioPlateLayout::barFrame(c.width, 300);
        EXPECT_EQ(bar.x(), c.barX) << c.width;
        EXPECT_EQ(bar.width(), c.barWidth) << c.width;
        EXPECT_EQ(bar.bottom(), 300 - 16) << "16 above the bottom";
    }
    const QRectF picture = AudioPlateLayout::pictureFrame(600, 300);
    EXPECT_EQ(picture.height(), 208);
    EXPECT_EQ(300 - picture.bottom(), 68) << "16 above the bar";
    const AudioPlateLayout::BarParts parts = AudioPlateLayout::barParts(560, 36);
    EXPECT_EQ(parts.label.x(), 454);
    EXPECT_EQ(parts.slider.width(), 402);
    EXPECT_TRUE(parts.mute.isEmpty());
    EXPECT_TRUE(parts.volume.isEmpty());
}

TEST(AudioPlateLayout, AVideosBarEndsInTheMuteButtonAndTheVolume)
{
    const AudioPlateLayout::BarParts wide = AudioPlateLayout::barParts(560, 36, true);
    EXPECT_EQ(wide.volume, QRectF(478, 8, 72, 20));
    EXPECT_EQ(wide.mute, QRectF(446, 6, 28, 24));
    EXPECT_EQ(wide.label, QRectF(346, 10, 96, 16)) << "the time text moves before them";
    EXPECT_EQ(wide.slider, QRectF(44, 8, 294, 20));
    // A narrow bar keeps every part at or after the play button's end; the
    // position slider goes first.
    const AudioPlateLayout::BarParts narrow = AudioPlateLayout::barParts(150, 36, true);
    EXPECT_EQ(narrow.volume.x(), 68);
    EXPECT_EQ(narrow.mute.x(), 44);
    EXPECT_EQ(narrow.label.x(), 44);
    EXPECT_EQ(narrow.slider.width(), 0);
}

} // namespace
} // namespace vt
