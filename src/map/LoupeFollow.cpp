/*
 * Works out which part of the map a loupe picture covers, where the pins fall in it and which zoom
 * levels a slider move leads to. A centre, a distance and a picture size go into `region`; when it
 * reports ok, its region feeds `dotPoints`, and otherwise `skipLine` turns the kept reason and
 * metres into a log line. The functions are pure; just `State::select` changes anything, namely
 * the record it is called on.
 */
#include "map/LoupeFollow.h"

#include "map/LoupeZoom.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vt::LoupeFollow {

namespace {

// Metres of one degree of latitude on the projection's sphere.
constexpr double metersPerDegree = 2 * std::numbers::pi * 6378137.0 / 360.0;

// The shortest text that reads back to the value; a whole number ends in ".0".
QString shortest(double value)
{
    // 170 gives "170.0" and 0.5 gives "0.5". Infinities, NaN and whole numbers from 1e16 up take
    // the general form below.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e16)
        return QString::number(value, 'f', 0) + QStringLiteral(".0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

bool State::select(const QList<Coordinate>& positions)
{
    // The comparison is by order as well as content, so the same pins in another order count as
    // new.
    if (positions == selected)
        return false;
    selected = positions;
    // Without a centre the positions are still kept, so the first pictures already carry them.
    return centre.has_value();
}

Region region(Coordinate center, double meters, double referenceSide, MapSize size)
{
    Region out;
    // Metres per picture point: 900000 m over a reference side of 170 is about 5294, so a picture
    // 340 points wide covers 1800000 m.
    const double m = meters / referenceSide;
    const double c = std::fabs(std::cos(center.latitude * std::numbers::pi / 180.0));
    // The cap shrinks with the latitude's cosine and comes to about 350 degrees of longitude,
    // inside the 355 limit below. From a cosine of 0.01 down it stays fixed, so wide pictures very
    // near a pole can still fail that limit.
    const double eastWestCap = c > 0.01 ? 38962000.0 * c : 389620.0;
    out.latMeters = std::min(size.height * m, 18924400.0);
    out.lonMeters = std::min(size.width * m, eastWestCap);
    // The negated comparisons also catch NaN, which `x <= 0` would let through.
    if (!(size.width > 0) || !(size.height > 0) || !std::isfinite(out.latMeters) || !(out.latMeters > 0)
        || !std::isfinite(out.lonMeters) || !(out.lonMeters > 0)) {
        out.why = QStringLiteral("invalid meters");
        return out;
    }
    const double latSpan = out.latMeters / metersPerDegree;
    // At 60 degrees latitude the cosine is 0.5, so the same metres span twice as many degrees as
    // at the equator. A zero or NaN cosine gives infinity, which the next check rejects.
    const double lonSpan = c > 0 ? out.lonMeters / (metersPerDegree * c) : INFINITY;
    if (!std::isfinite(latSpan) || !(latSpan > 0) || latSpan > 175 || !std::isfinite(lonSpan)
        || !(lonSpan > 0) || lonSpan > 355) {
        out.why = QStringLiteral("invalid span ") + shortest(latSpan) + QStringLiteral("°/")
            + shortest(lonSpan) + QStringLiteral("°");
        return out;
    }
    out.ok = true;
    out.region = { center, latSpan, lonSpan };
    return out;
}

double mapPointsPerPoint(const MapRegion& region, MapSize size)
{
    // Divides by the width, so callers must rule out zero first, as `dotPoints` does.
    return region.longitudeDelta / 360.0 * MapProjection::worldWidth / size.width;
}

QList<MapPoint> dotPoints(const QList<Coordinate>& positions, const MapRegion& region, MapSize size)
{
    QList<MapPoint> out;
    if (!(size.width > 0) || !(size.height > 0))
        return out;
    const double w = MapProjection::worldWidth;
    const MapPoint c = MapProjection::point(region.center);
    const double s = mapPointsPerPoint(region, size);
    if (!std::isfinite(s) || !(s > 0))
        return out;
    for (const Coordinate& position : positions) {
        const MapPoint p = MapProjection::point(
            { position.latitude, MapProjection::normalizedLongitude(position.longitude) });
        // With the centre at 179 and a pin at -179 degrees, the raw difference is -358/360 of the
        // world; adding one world leaves 2/360, just east of the centre.
        double dx = p.x - c.x;
        if (dx > w / 2)
            dx -= w;
        else if (dx < -w / 2)
            dx += w;
        const double dy = p.y - c.y;
        const MapPoint dot { dx / s + size.width / 2, dy / s + size.height / 2 };
        if (dot.x >= 0 && dot.x <= size.width && dot.y >= 0 && dot.y <= size.height)
            out.append(dot);
    }
    return out;
}

std::pair<int, int> innerSlider(int wanted, int outer, int floor)
{
    const int lo = std::min(floor + 1, LoupeZoom::lastIndex);
    int i = std::min(std::max(wanted, lo), LoupeZoom::lastIndex);
    // The outer level stays as it is when the inner already lies above it.
    if (i >= outer + 1)
        return { outer, i };
    // With floor 3, outer 6 and wanted 5, the inner stays 5 and the outer drops to 4.
    outer = std::max(i - 1, floor);
    // Reached when the floor leaves no level above it; with the floor at `lastIndex`, both levels
    // come back as `lastIndex`.
    if (floor >= i)
        i = std::min(outer, LoupeZoom::lastIndex - 1) + 1;
    return { outer, i };
}

QString skipLine(const Region& region, bool outer, MapSize size)
{
    return QStringLiteral("VT-LOUPE-REGION skip (") + region.why + QStringLiteral(") level=")
        + (outer ? QStringLiteral("outer") : QStringLiteral("inner")) + QStringLiteral(" latM=")
        + shortest(region.latMeters) + QStringLiteral(" lonM=") + shortest(region.lonMeters)
        + QStringLiteral(" w=") + shortest(size.width) + QStringLiteral(" h=") + shortest(size.height);
}

} // namespace vt::LoupeFollow
