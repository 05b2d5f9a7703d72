/*
 * Checks the rules that limit how many videos play at once, pick the time of a video's still
 * frame, and choose which videos stop when the limit drops.
 */
#include "slideshow/SlideshowVideoRules.h"

#include <gtest/gtest.h>

#include <limits>

namespace vt {
namespace {

using Tier = WorkTier::Tier;
using namespace SlideshowVideoRules;

TEST(SlideshowVideoRules, CapFollowsSettingAndTier)
{
    struct Case {
        int stored;
        Tier tier;
        int cap;
    };
    // The stored setting is held to 1 through 25 before the tier lowers it further, so a low
    // setting such as 2 survives the reduced tier.
    const QList<Case> cases { { 30, Tier::normal, 25 }, { 30, Tier::reduced, 4 }, { 30, Tier::minimal, 1 },
        { 0, Tier::normal, 1 }, { -3, Tier::reduced, 1 }, { 2, Tier::reduced, 2 }, { 7, Tier::normal, 7 } };
    for (const Case& c : cases)
        EXPECT_EQ(effectiveMaxVideos(c.stored, c.tier), c.cap) << c.stored << " " << int(c.tier);
}

TEST(SlideshowVideoRules, HoldFrameTimes)
{
    // The time is 12% of the duration, at least 2 seconds but never past the middle: 20 gives 2.4,
    // 10 gives 2, 3 gives 1.5. Unknown, zero or infinite durations give 0.
    const QList<QPair<std::optional<double>, double>> cases { { 3.0, 1.5 }, { 4.0, 2.0 }, { 10.0, 2.0 },
        { 20.0, 2.4 }, { 60.0, 7.2 }, { 100.0, 12.0 }, { 0.0, 0.0 }, { std::nullopt, 0.0 },
        { std::numeric_limits<double>::infinity(), 0.0 } };
    for (const auto& [duration, time] : cases)
        EXPECT_NEAR(holdFrameTime(duration), time, 1e-9) << duration.value_or(-1);
}

TEST(SlideshowVideoRules, LeastPlayedStopFirst)
{
    // All at 0: the lowest tiles stop.
    EXPECT_EQ(tilesToStop({ 0, 2, 3 }, { 0, 0, 0, 0 }, 1), (QList<int> { 0, 2 }));
    // Tile 0 has played furthest and keeps the one place.
    EXPECT_EQ(tilesToStop({ 0, 1, 2 }, { 0.9, 0.1, 0.5 }, 1), (QList<int> { 1, 2 }));
    // A tile past the progress list counts as 0.
    EXPECT_EQ(tilesToStop({ 0, 7 }, { 0.3 }, 1), (QList<int> { 7 }));
    EXPECT_EQ(tilesToStop({ 0, 1 }, { 0, 0 }, 2), QList<int>());
}

} // namespace
} // namespace vt
