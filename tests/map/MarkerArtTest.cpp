/*
 * Pins down the numbers behind the map's markers and loupe panel: badge and dot drawing, the place
 * of a picture beside its pin, the panel's position, and the rules for its sliders. The functions
 * are called directly, with no map or window, and tables of cases hold the results at the edges of
 * their ranges.
 */
#include "map/MarkerArt.h"
#include "map/LoupePanelPlacement.h"
#include "map/LoupePanelRules.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(MarkerArtTest, ClusterBadgesGrowAtAHundredAndAreDrawnOnce)
{
    // The badge gets larger at 100 while its type gets smaller, which makes room for the third
    // digit.
    EXPECT_EQ(MarkerArt::clusterBadgeSide(99), 28);
    EXPECT_EQ(MarkerArt::clusterBadgeFontPoints(99), 11);
    EXPECT_EQ(MarkerArt::clusterBadgeSide(100), 34);
    EXPECT_EQ(MarkerArt::clusterBadgeFontPoints(100), 10);
    const QImage a = MarkerArt::clusterBadge(100, 1);
    const QImage b = MarkerArt::clusterBadge(100, 1);
    // Copies of a QImage share a cache key until one is changed, so equal keys show that the
    // second call returned the stored badge instead of drawing another.
    EXPECT_EQ(a.cacheKey(), b.cacheKey());
    EXPECT_EQ(a.size(), QSize(34, 34));
    EXPECT_EQ(MarkerArt::clusterBadge(99, 2).size(), QSize(56, 56));
}

TEST(MarkerArtTest, TheDotIsSolidAndTheFlaggedFixARingWithAClearCentre)
{
    const QImage dot = MarkerArt::dot(1);
    const QImage ring = MarkerArt::invalidFixDot(1);
    // At scale 1 the dot is 14 pixels wide, so (7, 7) is its middle and (7, 1) lies on the rim at
    // the top.
    const QColor centre = dot.pixelColor(7, 7);
    EXPECT_GT(centre.blue(), centre.red() + 60); // indigo
    EXPECT_EQ(centre.alpha(), 255);
    EXPECT_EQ(dot.pixelColor(7, 1).red(), 255); // the white rim
    EXPECT_EQ(ring.pixelColor(7, 7).alpha(), 0);
    const QColor band = ring.pixelColor(7, 2);
    EXPECT_GT(band.red(), band.blue() + 100);
}

// The longer side becomes 90 and the picture is centred on the dot, 4 points away from it. For 300
// by 200 that gives 90 by 60, x = (14 - 90) / 2 = -38, and y = 14 + 4 = 18 on one side or -4 - 60
// = -64 on the other. A picture without a height gets a 90 by 90 square.
TEST(MarkerArtTest, PicturesFitNinetyPointsBesideTheirPin)
{
    struct Case {
        QSizeF picture;
        bool flipped;
        bool below;
        QRectF frame;
    };
    const QSizeF dot(14, 14);
    const Case cases[] = {
        { { 300, 200 }, false, true, { -38, -64, 90, 60 } }, // below an unflipped view
        { { 300, 200 }, false, false, { -38, 18, 90, 60 } },
        { { 200, 300 }, false, false, { -23, 18, 60, 90 } },
        { { 300, 0 }, false, false, { -38, 18, 90, 90 } },
        { { 300, 200 }, true, true, { -38, 18, 90, 60 } }, // y downwards: below is the larger y
        { { 300, 200 }, true, false, { -38, -64, 90, 60 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarkerArt::pictureFrame(c.picture, dot, c.flipped, c.below), c.frame)
            << c.picture.width() << "x" << c.picture.height() << " " << c.flipped << c.below;
}

// The offset runs from the area's top left corner to the panel's, with y upwards, while the result
// is the panel's lower left corner: 700 - 12 - 78 = 610 for the default spot. If the panel is too
// tall its top stays in line, 60 - 78 = -18.
TEST(MarkerArtTest, TheLoupeZoomPanelIsKeptInsideTheMap)
{
    using LoupePanelPlacement::origin;
    const LoupePanelPlacement::Area area { 0, 0, 1000, 700 };
    struct Case {
        LoupePanelPlacement::Offset offset;
        MapSize panel;
        LoupePanelPlacement::Area area;
        MapPoint origin;
    };
    const Case cases[] = {
        { {}, { 360, 78 }, area, { 12, 610 } }, // the default spot
        { { 900, 100 }, { 360, 78 }, area, { 640, 622 } }, // past the right and above the top
        { { -50, -900 }, { 360, 78 }, area, { 0, 0 } }, // past the left and below the bottom
        { { 12, -12 }, { 360, 78 }, { 0, 0, 300, 60 }, { 0, -18 } }, // too large: the left and top edges win
        { { 995, -695 }, { 10, 10 }, area, { 990, 0 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(origin(c.offset, c.panel, c.area), c.origin) << c.offset.dx << "," << c.offset.dy;
}

// Precise scrolling adds up: 20 gives no step, 40 gives one and keeps 15, and 35 gives one and
// keeps 10. A wheel click counts as a single step whatever its size, so 480 is still 1.
TEST(MarkerArtTest, ScrollingASliderStepsBy25PointsOrOneWheelClick)
{
    LoupePanelRules::ScrollSteps s;
    EXPECT_EQ(s.precise(20), 0);
    EXPECT_EQ(s.precise(20), 1);
    EXPECT_EQ(s.precise(20), 1);
    EXPECT_EQ(s.accumulator, 10);
    EXPECT_EQ(s.precise(-5), 0); // a change of direction drops the rest
    EXPECT_EQ(s.accumulator, -5);
    // -5 and -60 make -65, which is two steps of 25 back with -15 left over.
    EXPECT_EQ(s.precise(-60), -2);
    EXPECT_EQ(s.precise(0), 0);
    EXPECT_EQ(s.wheel(480), 1);
    EXPECT_EQ(s.wheel(-1), -1);
    EXPECT_EQ(s.accumulator, 0);
    EXPECT_EQ(s.wheel(0), 0);
}

TEST(MarkerArtTest, TheSlidersKeepTheInnerLevelAboveTheOuter)
{
    using namespace LoupePanelRules;
    // Levels end at 35. The outer one normally stops at 34 to leave a level above it for the
    // inner, but a floor of 35 leaves both only that value.
    EXPECT_EQ(outerRange(35).min, 35);
    EXPECT_EQ(outerRange(35).max, 35);
    EXPECT_EQ(innerRange(35).min, 35);
    EXPECT_EQ(outerRange(4).max, 34);
    EXPECT_EQ(innerRange(4).min, 5);
    // Dragging the outer slider onto the inner pushes the inner along.
    EXPECT_EQ(innerPushedBy(20, 20, innerRange(0)), 21);
    EXPECT_EQ(innerPushedBy(19, 20, innerRange(0)), std::nullopt);
    // Nothing lies above 35, so the inner level cannot be pushed and no value is returned.
    EXPECT_EQ(innerPushedBy(35, 35, innerRange(0)), std::nullopt);
    EXPECT_EQ(outerPushedBy(10, 10, outerRange(0)), 9);
    EXPECT_EQ(outerPushedBy(5, 10, outerRange(5)), std::nullopt);
    struct Case {
        int v, floor, inner;
        std::pair<int, int> result;
    };
    // The outer value is first brought between the floor and 34, then the inner is raised if it is
    // not above it: 35 with an inner of 30 becomes 34 and 35. With the floor at 35 both end up
    // equal.
    const Case cases[] = {
        { 20, 0, 25, { 20, 25 } },
        { 25, 0, 25, { 25, 26 } },
        { 3, 10, 12, { 10, 12 } },
        { 35, 0, 30, { 34, 35 } },
        { 35, 35, 35, { 35, 35 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(outerCommit(c.v, c.floor, c.inner), c.result) << c.v;
}

} // namespace
} // namespace vt
