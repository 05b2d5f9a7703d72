#include "window/WindowFitCheck.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using WindowFit::Parts;
using WindowFitCheck::Frame;

Parts row(double width)
{
    Parts parts;
    parts.rowNeeds = width;
    return parts;
}

TEST(WindowFitCheckTest, AWiderRowWidensTheWindowToTheNextWholePoint)
{
    const auto fit
        = WindowFitCheck::check(row(1213.2), 1000, 0, Frame { 100, 1000 }, std::make_pair(0.0, 2000.0));
    EXPECT_EQ(fit.minimumWidth, 1214);
    ASSERT_TRUE(fit.frame);
    EXPECT_EQ(fit.frame->width, 1214);
    EXPECT_EQ(fit.frame->x, 100);
}

TEST(WindowFitCheckTest, HalfAPointOfNeedIsNoReasonToWiden)
{
    EXPECT_FALSE(WindowFitCheck::check(row(1000.5), 1000, 0, Frame { 0, 1000 }, std::nullopt).frame);
    const auto fit = WindowFitCheck::check(row(1000.6), 1000, 0, Frame { 0, 1000 }, std::nullopt);
    ASSERT_TRUE(fit.frame);
    EXPECT_EQ(fit.frame->width, 1001);
}

TEST(WindowFitCheckTest, TheRightEdgeStaysOnTheScreen)
{
    // Near the right edge the window moves left as it widens.
    const auto moved
        = WindowFitCheck::check(row(1300), 1000, 0, Frame { 900, 1000 }, std::make_pair(0.0, 2000.0));
    ASSERT_TRUE(moved.frame);
    EXPECT_EQ(moved.frame->width, 1300);
    EXPECT_EQ(moved.frame->x, 700);
    // A need wider than the screen gives a window exactly as wide as the screen.
    const auto capped
        = WindowFitCheck::check(row(2600), 1000, 0, Frame { 300, 1000 }, std::make_pair(0.0, 2000.0));
    ASSERT_TRUE(capped.frame);
    EXPECT_EQ(capped.frame->width, 2000);
    EXPECT_EQ(capped.frame->x, 0);
}

TEST(WindowFitCheckTest, TheMinimumIsNeverLowered)
{
    Parts status;
    status.statusNeeds = 1400;
    EXPECT_EQ(WindowFitCheck::check(status, 1400, 1000, Frame { 0, 1400 }, std::nullopt).minimumWidth, 1400);
    // The wide status text went: the user still cannot make the window narrower than it needed.
    const auto after = WindowFitCheck::check(row(900), 1400, 1400, Frame { 0, 1400 }, std::nullopt);
    EXPECT_EQ(after.minimumWidth, 1400);
    EXPECT_FALSE(after.frame);
    // A content narrower than its minimum is widened to it.
    const auto narrower = WindowFitCheck::check(row(900), 1200, 1400, Frame { 0, 1200 }, std::nullopt);
    EXPECT_EQ(narrower.minimumWidth, 1400);
    ASSERT_TRUE(narrower.frame);
    EXPECT_EQ(narrower.frame->width, 1400);
}

TEST(WindowFitCheckTest, TheLaidOutWidthNeverHoldsTheWindowAtItsWidth)
{
    // The content laid out as wide as the window: the minimum is what the
    // row and the status bar need, so the window can be made narrower.
    Parts laidOut;
    laidOut.root = 1598;
    laidOut.rowNeeds = 720;
    laidOut.statusNeeds = 510;
    const auto fits = WindowFitCheck::check(laidOut, 1598, 0, Frame { 0, 1598 }, std::nullopt);
    EXPECT_EQ(fits.minimumWidth, 720);
    EXPECT_FALSE(fits.frame);
    // Content laid out wider than the window widens it, still without a minimum that wide.
    laidOut.root = 1100.2;
    const auto wider = WindowFitCheck::check(laidOut, 1000, 0, Frame { 50, 1000 }, std::nullopt);
    EXPECT_EQ(wider.minimumWidth, 720);
    ASSERT_TRUE(wider.frame);
    EXPECT_EQ(wider.frame->width, 1101);
}

} // namespace
} // namespace vt
