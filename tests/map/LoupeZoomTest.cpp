#include "map/LoupeZoom.h"
#include "map/LoupeFollow.h"
#include "map/MapScaleBar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vt {
namespace {

TEST(LoupeZoomTest, SpansSnapToTheNearestStepByLogarithm)
{
    struct Case {
        double meters;
        int index;
    };
    const double halfway = std::sqrt(7.5 * 10.0); // equally far from 7.5 m and 10 m by logarithm
    const Case cases[] = { { 1, 0 }, { 7.5, 0 }, { halfway, 0 }, { halfway * 1.0001, 1 }, { 900000, 31 },
        { 1000000, 31 }, { 4000000, 35 }, { 10000000, 35 } };
    for (const Case& c : cases)
        EXPECT_EQ(LoupeZoom::nearestIndex(c.meters), c.index) << c.meters;
    EXPECT_EQ(LoupeZoom::step(0), 7.5);
    EXPECT_EQ(LoupeZoom::step(35), 4000000);
    EXPECT_EQ(LoupeZoom::step(31), 1000000);
}

TEST(LoupeZoomTest, TheFloorIsTheFirstStepCoveringTheMainMap)
{
    struct Case {
        double metersAcross170;
        int floor;
    };
    const Case cases[] = { { 0, 0 }, { 7.5, 0 }, { 8, 1 }, { 999, 13 }, { 1000, 13 }, { 3000000, 34 },
        { 3000001, 35 }, { 40000000, 35 } };
    for (const Case& c : cases)
        EXPECT_EQ(LoupeZoom::floorIndex(c.metersAcross170), c.floor) << c.metersAcross170;
}

TEST(LoupeZoomTest, ReleasingTheInnerSliderKeepsItAboveTheOuterAndTheFloor)
{
    struct Case {
        int wanted, outer, floor;
        std::pair<int, int> result;
    };
    const Case cases[] = {
        { 20, 10, 5, { 10, 20 } }, // above the outer: taken as it is
        { 10, 10, 5, { 9, 10 } }, // at the outer: the outer goes one below
        { 3, 10, 5, { 5, 6 } }, // below the floor: one above the floor
        { 6, 10, 5, { 5, 6 } },
        { 35, 35, 35, { 35, 35 } }, // the floor at the top pins both
        { 40, 3, 0, { 3, 35 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoupeFollow::innerSlider(c.wanted, c.outer, c.floor), c.result)
            << c.wanted << " " << c.outer;
}

TEST(LoupeZoomTest, ReadoutsFollowTheDistanceUnit)
{
    // 1,000,000 m across 170 points: 100 points cover 588 km.
    EXPECT_EQ(LoupeZoom::distanceText(31, 170, DistanceDisplayUnit::metric), QStringLiteral("500 km"));
    EXPECT_EQ(LoupeZoom::distanceText(31, 170, DistanceDisplayUnit::imperial), QStringLiteral("300 mi"));
    EXPECT_EQ(LoupeZoom::distanceText(0, 170, DistanceDisplayUnit::metric), QStringLiteral("3 m"));
}

TEST(LoupeZoomTest, TheScaleBarShowsTheLongestRoundLengthIn120Points)
{
    struct Case {
        DistanceDisplayUnit unit;
        double metresPerPoint;
        const char* label;
        double width;
    };
    const Case cases[] = {
        { DistanceDisplayUnit::metric, 10, "1 km", 100 },
        { DistanceDisplayUnit::metric, 4, "300 m", 75 },
        { DistanceDisplayUnit::imperial, 1, "300 ft", 91 },
        { DistanceDisplayUnit::nautical, 20, "1 nmi", 93 },
    };
    for (const Case& c : cases) {
        MapScaleBar bar;
        EXPECT_TRUE(bar.show(c.metresPerPoint, c.unit));
        EXPECT_EQ(bar.label, QString::fromUtf8(c.label));
        EXPECT_EQ(bar.barWidth, c.width) << c.label;
        EXPECT_EQ(bar.accessibleName(), QStringLiteral("Scale: ") + QString::fromUtf8(c.label));
    }
}

TEST(LoupeZoomTest, TheScaleBarRedrawsOnlyForANewTextOrAWholePoint)
{
    MapScaleBar bar;
    ASSERT_TRUE(bar.show(4, DistanceDisplayUnit::metric)); // 300 m, 75 points
    bar.barWidth = 75.6;
    EXPECT_FALSE(bar.show(4, DistanceDisplayUnit::metric)); // 0.6 points off
    bar.barWidth = 74;
    EXPECT_TRUE(bar.show(4, DistanceDisplayUnit::metric)); // exactly 1 point
    EXPECT_EQ(bar.barWidth, 75);
    EXPECT_FALSE(bar.show(0, DistanceDisplayUnit::metric));
    EXPECT_FALSE(bar.show(NAN, DistanceDisplayUnit::metric));
    EXPECT_EQ(bar.label, QStringLiteral("300 m"));
}

TEST(LoupeZoomTest, TheScaleBarStandsClearOfTheLoupeZoomPanel)
{
    const QSizeF bar(100, 40);
    const QSizeF area(1000, 700);
    struct Case {
        const char* what;
        std::optional<QRectF> panel;
        QPointF at;
    };
    const Case cases[] = {
        { "no panel", std::nullopt, { 7, 7 } },
        // Its default spot, 12 points in from the top-left corner.
        { "the panel at its spot", QRectF(12, 12, 360, 78), { 7, 97 } },
        { "the panel collapsed there", QRectF(12, 12, 10, 10), { 7, 29 } },
        { "the panel elsewhere", QRectF(400, 12, 360, 78), { 7, 7 } },
        { "no room below the panel", QRectF(0, 0, 200, 680), { 207, 7 } },
    };
    for (const Case& c : cases) {
        const QPointF at = MapScaleBar::origin(bar, area, c.panel);
        EXPECT_EQ(at, c.at) << c.what;
        if (c.panel) {
            EXPECT_FALSE(QRectF(at, bar).intersects(*c.panel)) << c.what;
        }
    }
}

TEST(LoupeZoomTest, ASmallMapGivesNoScale)
{
    for (const MapSize size : { MapSize { 120, 300 }, MapSize { 300, 40 }, MapSize { 100, 30 } }) {
        MapCamera camera(size, { MapProjection::worldWidth / 2, MapProjection::worldWidth / 2 }, 1000);
        EXPECT_FALSE(MapScaleBar::metresPerPoint(camera)) << size.width << "x" << size.height;
    }
    MapCamera camera({ 400, 300 }, { MapProjection::worldWidth / 2, MapProjection::worldWidth / 2 }, 1000);
    const std::optional<double> mpp = MapScaleBar::metresPerPoint(camera);
    ASSERT_TRUE(mpp);
    EXPECT_NEAR(*mpp, 1000 * MapProjection::metersPerMapPoint(0), 1e-6);
}

} // namespace
} // namespace vt
