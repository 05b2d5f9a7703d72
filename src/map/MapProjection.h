#pragma once

#include <QtGlobal>

namespace vt {

// A position on the earth, in degrees.
struct Coordinate {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const Coordinate&) const = default;
};

// A point of the projected plane: Web-Mercator scaled so that the world is
// worldWidth points wide and as high, x growing east from the 180th meridian,
// y growing south from the top edge (about 85.05° N).
struct MapPoint {
    double x = 0;
    double y = 0;
    bool operator==(const MapPoint&) const = default;
};

struct MapSize {
    double width = 0;
    double height = 0;
    bool operator==(const MapSize&) const = default;
};

// A rectangle of the plane. It may reach past the world's east edge: such a
// rectangle shows the far side of the 180th meridian.
struct MapRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    MapPoint mid() const { return { midX(), midY() }; }
    // Edges included.
    bool contains(MapPoint p) const { return p.x >= x && p.x <= maxX() && p.y >= y && p.y <= maxY(); }
    bool operator==(const MapRect&) const = default;
};

// Edge insets in view points.
struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

// The projection between coordinates and the plane.
namespace MapProjection {

// 2^28, the width of the world in map points, as a tile-based map has it.
inline constexpr double worldWidth = 268435456.0;
// The latitude of the plane's top edge.
inline constexpr double maxLatitude = 85.05112877980659;

MapPoint point(Coordinate coordinate);
Coordinate coordinate(MapPoint point);
// Metres on the ground per map point at a latitude.
double metersPerMapPoint(double latitude);
// x taken into [0, worldWidth).
double wrapX(double x);
// y held in [0, worldWidth].
double clampY(double y);
// The east-west difference b - a taken the shorter way around.
double shortestDX(double a, double b);
// Longitude taken into (-180, 180].
double normalizedLongitude(double longitude);

} // namespace MapProjection
} // namespace vt
