#include "map/MapCamera.h"
#include "map/PinClusters.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vt {
namespace {

using MapProjection::worldWidth;

// The markers as the map made them before it had an index: every pin looked
// at against every marker started before it, on screen or not.
QList<PinClusters::Cluster> allPairs(const std::vector<MapPoint>& points, const MapCamera& camera)
{
    QList<PinClusters::Cluster> markers;
    for (int i = 0; i < int(points.size()); ++i) {
        double x = 0, y = 0;
        camera.viewPointOf(points[size_t(i)], x, y);
        const QPointF at(x, y);
        auto joined = std::find_if(markers.begin(), markers.end(), [&](const PinClusters::Cluster& m) {
            return std::abs(m.at.x() - at.x()) < 14 && std::abs(m.at.y() - at.y()) < 14;
        });
        if (joined != markers.end())
            joined->members.append(i);
        else
            markers.append({ at, { i } });
    }
    return markers;
}

QList<PinClusters::Cluster> inArea(const QList<PinClusters::Cluster>& all, const QRectF& area)
{
    QList<PinClusters::Cluster> kept;
    for (const PinClusters::Cluster& m : all) {
        if (area.contains(m.at))
            kept.append(m);
    }
    return kept;
}

std::vector<MapPoint> scattered(int count, quint32 seed, double south, double north, double west, double east)
{
    QRandomGenerator random(seed);
    std::vector<MapPoint> points;
    for (int i = 0; i < count; ++i) {
        const double latitude = south + random.generateDouble() * (north - south);
        const double longitude
            = MapProjection::normalizedLongitude(west + random.generateDouble() * (east - west));
        points.push_back(MapProjection::point({ latitude, longitude }));
    }
    return points;
}

const MapSize kView { 1200, 800 };

MapCamera cameraAt(Coordinate centre, double metres)
{
    const MapCamera plain(kView, {}, 1);
    const MapCamera::Target t = plain.targetForDistances(centre, metres, metres);
    return MapCamera(kView, t.center, t.scale);
}

TEST(PinClustersTest, TheIndexedMarkersAreTheAllPairsMarkersInEveryView)
{
    struct PinSet {
        const char* name;
        std::vector<MapPoint> points;
    };
    std::vector<PinSet> sets;
    sets.push_back({ "the whole world", scattered(1500, 1, -80, 80, -180, 180) });
    sets.push_back({ "Europe", scattered(1500, 2, 38, 58, -8, 27) });
    sets.push_back({ "one city, close together", scattered(1500, 3, 48.80, 48.92, 2.25, 2.42) });
    sets.push_back({ "across the 180th meridian", scattered(1000, 4, -20, -15, 177, 183) });
    {
        // Whole piles on a few places, and the same place twice.
        std::vector<MapPoint> piles = scattered(12, 5, 40, 50, 0, 20);
        for (int i = 0; i < 600; ++i)
            piles.push_back(piles[size_t(i % 12)]);
        sets.push_back({ "piles on a few places", piles });
    }
    {
        // Chains: rows of pins a few metres apart, in both directions.
        std::vector<MapPoint> rows;
        for (int i = 0; i < 700; ++i)
            rows.push_back(
                MapProjection::point({ 45 + 0.0003 * (i % 350), 7 + 0.0002 * i * (i % 2 ? 1 : -1) }));
        sets.push_back({ "chains of close pins", rows });
    }

    for (const PinSet& set : sets) {
        SCOPED_TRACE(set.name);
        PinClusters clusters;
        clusters.setPins(set.points);
        QRandomGenerator random(99);
        std::vector<std::pair<QString, MapCamera>> views;
        const MapCamera world(kView, { worldWidth / 2, worldWidth / 2 }, worldWidth);
        views.emplace_back(QStringLiteral("whole world"), world);
        const Coordinate first = MapProjection::coordinate(set.points.front());
        for (const double metres : { 5e6, 5e5, 5e4, 2e4, 2e3, 300.0 })
            views.emplace_back(QStringLiteral("%1 m at the first pin").arg(metres), cameraAt(first, metres));
        views.emplace_back(QStringLiteral("180th meridian"), cameraAt({ -17, 180 }, 4e5));
        for (int v = 0; v < 24; ++v) {
            const MapPoint p = set.points[size_t(random.bounded(int(set.points.size())))];
            const double metres = std::pow(10.0, 2.5 + random.generateDouble() * 4.5);
            const Coordinate near = MapProjection::coordinate(p);
            views.emplace_back(QStringLiteral("random %1 m").arg(metres), cameraAt(near, metres));
        }
        for (const auto& [name, camera] : views) {
            SCOPED_TRACE(name.toStdString());
            const QList<PinClusters::Cluster> all = allPairs(set.points, camera);
            for (const QRectF& area : { QRectF(-120, -120, 1440, 1040), QRectF(300, 200, 100, 80) })
                EXPECT_EQ(clusters.clustersIn(camera, area), inArea(all, area));
            // The marker holding any one pin, wherever it stands.
            for (int k = 0; k < 10; ++k) {
                const int pin = random.bounded(int(set.points.size()));
                const auto holding = std::find_if(all.cbegin(), all.cend(),
                    [&](const PinClusters::Cluster& m) { return m.members.contains(pin); });
                ASSERT_NE(holding, all.cend());
                EXPECT_EQ(clusters.clusterOf(camera, pin), *holding) << "pin " << pin;
            }
        }
    }
}

TEST(PinClustersTest, AChainOfClosePinsFromFarOffScreenDecidesTheMarkersInView)
{
    // Pins 10 points apart in a row that starts 3,000 points west of the view
    // and runs into it, numbered from the far end: each pin joins the one
    // before it or starts a marker, so which pins in view start markers
    // follows from the first pin of the row.
    const MapCamera camera(kView, { worldWidth / 2, worldWidth / 2 }, 4);
    for (const int start : { -3000, -3010 }) {
        SCOPED_TRACE(start);
        std::vector<MapPoint> row;
        for (double x = start; x < 600; x += 10)
            row.push_back(camera.mapPointAt(x, 400));
        PinClusters clusters;
        clusters.setPins(row);
        // From just west of the view's edge, where the row's pin at 0 stands.
        const QRectF area(-5, 0, 1200, 800);
        const QList<PinClusters::Cluster> expected = inArea(allPairs(row, camera), area);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(clusters.clustersIn(camera, area), expected);
        // The view is the same; the pins from the row's start decide it.
        EXPECT_EQ(expected.first().at.x() < 5, start == -3000) << expected.first().at.x();
    }
}

TEST(PinClustersTest, AFrameLooksOnlyAtThePinsAroundTheView)
{
    // 10,000 pins over Europe seen 20 km wide: the index hands out the pins
    // in and just around the view, not the others.
    const std::vector<MapPoint> points = scattered(10000, 7, 38, 58, -8, 27);
    PinClusters clusters;
    clusters.setPins(points);
    QRandomGenerator random(8);
    for (int v = 0; v < 20; ++v) {
        const MapCamera camera
            = cameraAt(MapProjection::coordinate(points[size_t(random.bounded(10000))]), 2e4);
        const QRectF area(-120, -120, 1440, 1040);
        // The pins within a few reaches of the view, counted apart.
        const QRectF around = area.adjusted(-60, -60, 60, 60);
        int nearby = 0;
        for (const MapPoint& p : points) {
            double x = 0, y = 0;
            camera.viewPointOf(p, x, y);
            nearby += around.contains(QPointF(x, y));
        }
        const qint64 before = clusters.index().visits();
        clusters.clustersIn(camera, area);
        const qint64 visits = clusters.index().visits() - before;
        EXPECT_LE(visits, nearby + 10) << "view " << v;
    }
    // A view of all of them looks at every one, once.
    const MapCamera world(kView, { worldWidth / 2, worldWidth / 2 }, worldWidth);
    const qint64 before = clusters.index().visits();
    clusters.clustersIn(world, QRectF(-120, -120, 1440, 1040));
    EXPECT_EQ(clusters.index().visits() - before, 10000);
}

} // namespace
} // namespace vt
