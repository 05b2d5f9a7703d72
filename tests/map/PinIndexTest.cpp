#include "map/PinIndex.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vt {
namespace {

using MapProjection::worldWidth;

TEST(PinIndexTest, ARectangleFindsItsPointsAroundTheWorld)
{
    std::vector<MapPoint> points;
    QRandomGenerator random(11);
    // Whole numbers, so that the rectangles below meet them exactly.
    for (int i = 0; i < 3000; ++i)
        points.push_back({ double(random.bounded(1 << 28)), double(random.bounded(1 << 28)) });
    // Places with many points, points on the edges of the world and one that
    // is not a place.
    for (int i = 0; i < 40; ++i)
        points.push_back(points[size_t(i % 4)]);
    points.push_back({ 0, 100 });
    points.push_back({ worldWidth, 100 });
    points.push_back({ std::nan(""), 100 });
    const PinIndex index(points);
    const auto inside = [&](const MapRect& r, const MapPoint& p) {
        if (!std::isfinite(p.x) || p.y < r.minY() || p.y > r.maxY())
            return false;
        // How far east of the rectangle's west edge, the way around the world.
        double east = std::fmod(p.x - r.minX(), worldWidth);
        if (east < 0)
            east += worldWidth;
        return r.width >= worldWidth || east <= r.width;
    };
    std::vector<MapRect> rects = {
        { -50, 0, 100, 200 }, // across the west edge
        { worldWidth - 50, 0, 100, 200 }, // across the east edge
        { worldWidth / 3, 0, worldWidth, worldWidth }, // the whole world from its middle
        { -worldWidth * 2.5, 0, worldWidth * 0.4, worldWidth }, // two worlds west
        { 10, 10, 0, 0 }, // a point
    };
    for (int i = 0; i < 40; ++i) {
        const double w = std::pow(2.0, random.generateDouble() * 28);
        rects.push_back({ (random.generateDouble() * 3 - 1) * worldWidth,
            random.generateDouble() * worldWidth, w, std::pow(2.0, random.generateDouble() * 28) });
    }
    // Rectangles whose edges run through points: edges are included.
    for (int i = 0; i < 20; ++i) {
        const MapPoint p = points[size_t(i % 8)];
        rects.push_back({ p.x, p.y - 1000, 5000, 2000 });
        rects.push_back({ p.x - 5000, p.y - 1000, 5000, 2000 });
        rects.push_back({ p.x - 1000, p.y, 2000, 5000 });
        rects.push_back({ p.x - 1000, p.y - 5000, 2000, 5000 });
        rects.push_back({ p.x, p.y, 0, 0 });
    }
    for (const MapRect& r : rects) {
        SCOPED_TRACE(testing::Message() << r.x << " " << r.y << " " << r.width << " " << r.height);
        std::vector<int> found;
        const qint64 before = index.visits();
        index.query(r, found);
        EXPECT_EQ(index.visits() - before, qint64(found.size()));
        std::sort(found.begin(), found.end());
        std::vector<int> expected;
        for (int i = 0; i < int(points.size()); ++i) {
            if (inside(r, points[size_t(i)]))
                expected.push_back(i);
        }
        EXPECT_EQ(found, expected);
    }
}

} // namespace
} // namespace vt
