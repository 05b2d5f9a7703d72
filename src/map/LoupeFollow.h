#pragma once

#include "map/MapProjection.h"
#include "map/MapSessionMemory.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace vt {

// What the loupe looks at and how a level's picture is laid out. No state
// beyond the follow record.
namespace LoupeFollow {

struct State {
    // The main map's centre; none until the loupe first follows the map.
    std::optional<Coordinate> centre;
    // The pins' positions, in pin order, drawn as dots.
    QList<Coordinate> selected;

    // Takes new positions; true when they differ and a centre is set.
    bool select(const QList<Coordinate>& positions);
};

// The part of the world a picture shows, or why none can be drawn.
struct Region {
    bool ok = false;
    MapRegion region;
    QString why;
    double latMeters = 0;
    double lonMeters = 0;
};

// The region whose `referenceSide` points cover `meters`, for a picture of
// `size` points around `center`.
Region region(Coordinate center, double meters, double referenceSide, MapSize size);

// The region's longitude span as map points per picture point.
double mapPointsPerPoint(const MapRegion& region, MapSize size);

// The positions that fall inside the picture (edges included), as points of
// the picture with y growing downwards; east-west the shorter way around.
QList<MapPoint> dotPoints(const QList<Coordinate>& positions, const MapRegion& region, MapSize size);

// The levels to apply when the inner slider is let go at `wanted`: the inner
// at least one above the floor, the outer dragged down below it when needed,
// never below the floor. Gives (outer, inner).
std::pair<int, int> innerSlider(int wanted, int outer, int floor);

// The log line of a region that cannot be drawn.
QString skipLine(const Region& region, bool outer, MapSize size);

} // namespace LoupeFollow
} // namespace vt
