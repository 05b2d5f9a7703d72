#include "media/VideoRotation.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

MovieInfo movie(double w, double h, double a = 1, double b = 0, double c = 0, double d = 1,
    std::optional<double> rate = 25)
{
    MovieInfo info;
    MovieInfo::Video video;
    video.width = w;
    video.height = h;
    video.a = a;
    video.b = b;
    video.c = c;
    video.d = d;
    video.frameRate = rate;
    info.video = video;
    info.duration = 2;
    return info;
}

TEST(VideoRotation, ThePlanOfEachTurn)
{
    struct Case {
        int turns;
        QSize size;
        QPointF mapsOrigin; // where (0, 0) of the stored picture goes
        QPointF mapsCorner; // where (W, 0) goes
    };
    const Case cases[] = {
        { 1, { 1080, 1920 }, { 1080, 0 }, { 1080, 1920 } },
        { 2, { 1920, 1080 }, { 1920, 1080 }, { 0, 1080 } },
        { 3, { 1080, 1920 }, { 0, 1920 }, { 0, 0 } },
        { 5, { 1080, 1920 }, { 1080, 0 }, { 1080, 1920 } },
        { -1, { 1080, 1920 }, { 0, 1920 }, { 0, 0 } },
    };
    for (const Case& c : cases) {
        const std::optional<VideoRotation::Plan> plan = VideoRotation::plan(movie(1920, 1080), c.turns);
        ASSERT_TRUE(plan) << c.turns;
        EXPECT_EQ(plan->renderSize, c.size) << c.turns;
        const QPointF origin = plan->layerTransform.map(QPointF(0, 0));
        const QPointF corner = plan->layerTransform.map(QPointF(1920, 0));
        EXPECT_NEAR(origin.x(), c.mapsOrigin.x(), 1e-6) << c.turns;
        EXPECT_NEAR(origin.y(), c.mapsOrigin.y(), 1e-6) << c.turns;
        EXPECT_NEAR(corner.x(), c.mapsCorner.x(), 1e-6) << c.turns;
        EXPECT_NEAR(corner.y(), c.mapsCorner.y(), 1e-6) << c.turns;
        EXPECT_EQ(plan->shownTurns, c.turns & 3);
    }
}

TEST(VideoRotation, NoTurnNoTrackNoPlan)
{
    for (int turns : { 0, 4, -4 })
        EXPECT_FALSE(VideoRotation::plan(movie(1920, 1080), turns)) << turns;
    MovieInfo sound;
    sound.duration = 3;
    EXPECT_FALSE(VideoRotation::plan(sound, 1)) << "an audio file";
}

TEST(VideoRotation, TheFilesOwnTurnComesFirst)
{
    // Upright on a telephone: stored 1920 × 1080, shown a quarter turn on.
    const std::optional<VideoRotation::Plan> plan = VideoRotation::plan(movie(1920, 1080, 0, 1, -1, 0), 1);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->renderSize, QSize(1920, 1080));
    EXPECT_EQ(plan->shownTurns, 2);
}

TEST(VideoRotation, FrameDurations)
{
    struct Case {
        std::optional<double> rate;
        qint64 value;
    };
    const Case cases[] = { { 25, 24 }, { 30, 20 }, { 0, 20 }, { std::nullopt, 20 }, { 60, 10 },
        { std::numeric_limits<double>::quiet_NaN(), 20 } };
    for (const Case& c : cases) {
        const auto plan = VideoRotation::plan(movie(1920, 1080, 1, 0, 0, 1, c.rate), 1);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->frameDurationValue, c.value) << c.rate.value_or(-1);
        EXPECT_EQ(VideoRotation::Plan::timescale, 600);
    }
}

} // namespace
} // namespace vt
