#include "help/CreditsScroll.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(CreditsScrollTest, LoopsThroughItsFourPhases)
{
    using Phase = CreditsScroll::Phase;
    CreditsScroll s;
    s.restart(100, 200, 10);
    EXPECT_FALSE(s.step(11.9));
    EXPECT_EQ(s.phase(), Phase::holdStart);
    EXPECT_FALSE(s.step(12)); // two seconds of rest, then it moves
    EXPECT_EQ(s.phase(), Phase::scrollOut);
    EXPECT_DOUBLE_EQ(*s.step(13), 118);
    EXPECT_DOUBLE_EQ(*s.step(17.5), 199);
    EXPECT_DOUBLE_EQ(*s.step(20), 200); // capped at the end
    EXPECT_EQ(s.phase(), Phase::holdBlank);
    EXPECT_FALSE(s.step(23.9));
    EXPECT_DOUBLE_EQ(*s.step(24), 100 - 110); // from below the bottom edge
    EXPECT_EQ(s.phase(), Phase::scrollIn);
    EXPECT_DOUBLE_EQ(*s.step(25), -10 + 18);
    EXPECT_DOUBLE_EQ(*s.step(40), 100);
    EXPECT_EQ(s.phase(), Phase::holdStart);
    EXPECT_FALSE(s.step(41.9));
    EXPECT_FALSE(s.step(42));
    EXPECT_EQ(s.phase(), Phase::scrollOut);
}

TEST(CreditsScrollTest, ShortCreditsStillScrollOutToTheirEnd)
{
    CreditsScroll s;
    s.restart(50, 60, 0);
    s.step(2);
    EXPECT_DOUBLE_EQ(*s.step(2.5), 59);
    EXPECT_DOUBLE_EQ(*s.step(3), 60);
    EXPECT_EQ(s.phase(), CreditsScroll::Phase::holdBlank);
    // A restart begins at the first line with the full rest.
    s.restart(50, 60, 100);
    EXPECT_EQ(s.phase(), CreditsScroll::Phase::holdStart);
    EXPECT_FALSE(s.step(101.5));
}

} // namespace
} // namespace vt
