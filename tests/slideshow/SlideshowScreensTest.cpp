/*
 * Checks the centred window for a screen and the limits of the grid setting.
 */
#include "slideshow/SlideshowScreens.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(SlideshowScreens, CentredWindowOfEachScreen)
{
    // Three fifths of the screen, 1440 × 0.6 = 864, capped at 900 by 600; 2560 wide gives the cap,
    // at x (2560 - 900) / 2 = 830.
    EXPECT_EQ(SlideshowScreens::centredFrame(QRect(0, 0, 1440, 875)).size(), QSize(864, 525));
    EXPECT_EQ(SlideshowScreens::centredFrame(QRect(0, 0, 2560, 1415)), QRect(830, 408, 900, 600));
    EXPECT_EQ(SlideshowScreens::centredFrame(QRect(1440, 0, 1000, 1000)).center(),
        QRect(1440, 0, 1000, 1000).center());
}

TEST(SlideshowScreens, GridOfEachScreen)
{
    EXPECT_EQ(SlideshowScreens::clampedGrid(0), 1);
    EXPECT_EQ(SlideshowScreens::clampedGrid(15), 10);
    EXPECT_EQ(SlideshowScreens::clampedGrid(3), 3);
}

} // namespace
} // namespace vt
