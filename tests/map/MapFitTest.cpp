#include "map/MainMapFit.h"
#include "map/MapCamera.h"
#include "map/MapProjection.h"
#include "map/WorldFit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vt {
namespace {

using MapProjection::worldWidth;

double degreesWide(const MapRect& rect)
{
    return rect.width / worldWidth * 360.0;
}

TEST(MapProjectionTest, CoordinatesRoundTripAndTheWorldIsSquare)
{
    for (const Coordinate c : { Coordinate { 0, 0 }, Coordinate { 47.37, 8.54 }, Coordinate { -33.9, 151.2 },
             Coordinate { 64.1, -21.9 }, Coordinate { 0, 179.999 } }) {
        const Coordinate back = MapProjection::coordinate(MapProjection::point(c));
        EXPECT_NEAR(back.latitude, c.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, c.longitude, 1e-9);
    }
    EXPECT_DOUBLE_EQ(MapProjection::point({ 0, 0 }).x, worldWidth / 2);
    EXPECT_DOUBLE_EQ(MapProjection::point({ 0, 0 }).y, worldWidth / 2);
    EXPECT_NEAR(MapProjection::point({ MapProjection::maxLatitude, 0 }).y, 0, 1e-3);
    // Beyond the edge a latitude is held at it, never off the plane.
    EXPECT_NEAR(MapProjection::point({ 89.9, 0 }).y, 0, 1e-3);
    // About 0.149 m per map point at the equator.
    EXPECT_NEAR(MapProjection::metersPerMapPoint(0) * worldWidth, 40075016.686, 0.01);
}

TEST(MapFitTest, PinsAcrossTheMeridianMakeANarrowRectangle)
{
    const std::optional<MapRect> across = MainMapFit::pinsRect({ { 10, 179 }, { -10, -179 } });
    ASSERT_TRUE(across);
    EXPECT_NEAR(degreesWide(*across), 2.0, 1e-9);
    // It starts west of the meridian and reaches past the east edge.
    EXPECT_LT(across->minX(), worldWidth);
    EXPECT_GT(across->maxX(), worldWidth);

    const std::optional<MapRect> plain = MainMapFit::pinsRect({ { 0, -90 }, { 0, 90 } });
    ASSERT_TRUE(plain);
    EXPECT_NEAR(degreesWide(*plain), 180.0, 1e-9);
    EXPECT_NEAR(plain->minX(), worldWidth / 4, 1e-6);

    const std::optional<MapRect> one = MainMapFit::pinsRect({ { 47, 8 } });
    ASSERT_TRUE(one);
    EXPECT_EQ(one->width, 0);
    EXPECT_EQ(one->height, 0);
    EXPECT_FALSE(MainMapFit::pinsRect({}));
}

TEST(MapFitTest, InsetsShrinkToLeaveSixtyPointsFree)
{
    struct Case {
        MapSize view;
        EdgeInsets in;
        EdgeInsets out;
    };
    const Case cases[] = {
        // Room enough: unchanged.
        { { 800, 600 }, { 130, 70, 70, 70 }, { 130, 70, 70, 70 } },
        // 180 wide: 140 of side insets shrink to 120, in proportion.
        { { 180, 600 }, { 130, 100, 70, 40 }, { 130, 120 * 100 / 140.0, 70, 120 * 40 / 140.0 } },
        // 50 wide and 60 high: nothing is left for insets.
        { { 50, 60 }, { 130, 70, 70, 70 }, { 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        const EdgeInsets got = MainMapFit::sane(c.in, c.view);
        EXPECT_NEAR(got.top, c.out.top, 1e-9);
        EXPECT_NEAR(got.left, c.out.left, 1e-9);
        EXPECT_NEAR(got.bottom, c.out.bottom, 1e-9);
        EXPECT_NEAR(got.right, c.out.right, 1e-9);
    }
}

TEST(MapFitTest, InsetsLeaveRoomForThePicturesAndTheLoupe)
{
    MapCamera camera({ 1200, 600 }, { worldWidth / 2, worldWidth / 2 }, 100);
    const MapRect rect = *MainMapFit::pinsRect({ { 40, 0 }, { 45, 10 } });
    EXPECT_EQ(MainMapFit::fitInsets(camera, rect, false, std::nullopt), (EdgeInsets { 130, 70, 70, 70 }));
    EXPECT_EQ(MainMapFit::fitInsets(camera, rect, true, std::nullopt), (EdgeInsets { 70, 70, 130, 70 }));

    // A loupe in the top-left corner of a wide view: clearing it sideways
    // costs less of a wide view than clearing it from above.
    MainMapFit::LoupeArea loupe { { 10, 10, 300, 250 }, { 0, 0, 1200, 600 } };
    const EdgeInsets wide = MainMapFit::fitInsets(camera, rect, false, loupe);
    EXPECT_EQ(wide.left, 326);
    EXPECT_EQ(wide.top, 130);
    // In a tall view the same loupe is cleared from above.
    MapCamera tall({ 700, 1400 }, { worldWidth / 2, worldWidth / 2 }, 100);
    const MapRect flat = *MainMapFit::pinsRect({ { 0, 0 }, { 0.5, 40 } });
    const EdgeInsets high = MainMapFit::fitInsets(
        tall, flat, false, MainMapFit::LoupeArea { { 10, 10, 300, 250 }, { 0, 0, 700, 1400 } });
    EXPECT_EQ(high.left, 70);
    EXPECT_EQ(high.top, 276);
}

TEST(MapFitTest, PinsThatNeedMoreThanHalfTheWorldCannotAllFit)
{
    const MapSize view { 800, 600 };
    const EdgeInsets insets { 130, 70, 70, 70 };
    EXPECT_TRUE(MainMapFit::cannotAllFit(view, *MainMapFit::pinsRect({ { 0, 10 }, { 0, 175 } }), insets));
    EXPECT_FALSE(MainMapFit::cannotAllFit(view, *MainMapFit::pinsRect({ { 0, 10 }, { 0, 60 } }), insets));
    // Across the meridian the pins are close together.
    EXPECT_FALSE(MainMapFit::cannotAllFit(view, *MainMapFit::pinsRect({ { 0, 179 }, { 0, -179 } }), insets));
    // No free area at all.
    EXPECT_TRUE(MainMapFit::cannotAllFit({ 100, 100 }, *MainMapFit::pinsRect({ { 0, 1 } }), insets));
}

TEST(MapFitTest, TheWidestRectangleKeepsTheViewsProportions)
{
    const MapRect wide = MainMapFit::widestRect({ 0, 0 }, { 800, 600 });
    EXPECT_NEAR(wide.width, 0.5 * 0.999 * worldWidth, 1);
    EXPECT_NEAR(wide.height / wide.width, 600.0 / 800.0, 1e-9);
    EXPECT_NEAR(wide.midX(), worldWidth / 2, 1);
    // A tall view is held by the height limit.
    const MapRect tall = MainMapFit::widestRect({ 0, 0 }, { 300, 900 });
    EXPECT_NEAR(tall.height, 0.5359 * 0.999 * worldWidth, 1);
    // Near the meridian the origin wraps; near the top it stays on the plane.
    const MapRect west = MainMapFit::widestRect({ 80, -170 }, { 800, 600 });
    EXPECT_GT(west.minX(), worldWidth / 2);
    EXPECT_EQ(west.minY(), 0);
}

TEST(MapFitTest, TheBusiestHalfCoversTheMostPinsAndStaysNearTheView)
{
    const double span = 179.82;
    // Longitudes 10 and 175 fit in one window; 100 pins near 170 outweigh one at -60.
    QList<Coordinate> pins { { 0, 10 }, { 0, 175 } };
    std::optional<Coordinate> c = WorldFit::busiestHalf(pins, span, 0.0);
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(c->latitude, WorldFit::centerLatitude);
    // Both pins lie inside the window around the centre.
    for (const Coordinate& p : pins)
        EXPECT_LE(std::fabs(p.longitude - c->longitude), span * 0.49 + 1e-6);

    // Every pin inside the current window: the view does not move sideways.
    c = WorldFit::busiestHalf({ { 0, -20 }, { 0, 30 } }, span, 5.0);
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(c->longitude, 5.0);

    // Two equally full windows: the one nearer the previous centre wins.
    const QList<Coordinate> split { { 0, -100 }, { 0, 100 } };
    const std::optional<Coordinate> nearEast = WorldFit::busiestHalf(split, 100, 90.0);
    const std::optional<Coordinate> nearWest = WorldFit::busiestHalf(split, 100, -90.0);
    ASSERT_TRUE(nearEast && nearWest);
    EXPECT_GT(nearEast->longitude, 0);
    EXPECT_LT(nearWest->longitude, 0);

    // The pins across the meridian count as one cluster, wherever the view was.
    c = WorldFit::busiestHalf({ { 0, 179 }, { 0, -179 }, { 0, 178 }, { 0, 0 } }, 100, 0.0);
    ASSERT_TRUE(c);
    EXPECT_GT(std::fabs(c->longitude), 120);

    EXPECT_FALSE(WorldFit::busiestHalf({}, span, 0.0));
    EXPECT_FALSE(WorldFit::busiestHalf(pins, 0, 0.0));
}

TEST(MapCameraTest, AVisibleRectangleFitsInsideItsInsets)
{
    MapCamera camera({ 800, 600 }, { worldWidth / 2, worldWidth / 2 }, 1000);
    const MapRect rect { 100000000, 90000000, 800000, 300000 };
    const EdgeInsets insets { 130, 70, 70, 70 };
    camera.apply(camera.targetForVisibleRect(rect, insets));
    double x = 0, y = 0;
    camera.viewPointOf({ rect.minX(), rect.minY() }, x, y);
    EXPECT_GE(x, 70 - 1e-6);
    EXPECT_GE(y, 130 - 1e-6);
    camera.viewPointOf({ rect.maxX(), rect.maxY() }, x, y);
    EXPECT_LE(x, 800 - 70 + 1e-6);
    EXPECT_LE(y, 600 - 70 + 1e-6);
    // The limiting side touches its insets.
    camera.viewPointOf({ rect.minX(), rect.minY() }, x, y);
    EXPECT_NEAR(x, 70, 1e-6);
    // The visible rectangle starts on the world and may reach past its east edge.
    camera.setCenter({ worldWidth - 10, worldWidth / 2 });
    EXPECT_GE(camera.visibleRect().minX(), 0);
    EXPECT_GT(camera.visibleRect().maxX(), worldWidth);
}

} // namespace
} // namespace vt
