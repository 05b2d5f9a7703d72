/*
 * Converts between degrees and the square Web-Mercator plane and brings values back into range, by
 * pure functions that share only constants and need no call order.
 */
#include "map/MapProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vt::MapProjection {

namespace {
constexpr double earthRadius = 6378137.0;
}

MapPoint point(Coordinate c)
{
    // The projection runs to infinity at the poles, so a latitude of 90 lands on the plane's top
    // edge like maxLatitude.
    const double lat = std::clamp(c.latitude, -maxLatitude, maxLatitude);
    const double x = (c.longitude + 180.0) / 360.0 * worldWidth;
    const double s = std::sin(lat * std::numbers::pi / 180.0);
    const double y = (0.5 - std::log((1 + s) / (1 - s)) / (4 * std::numbers::pi)) * worldWidth;
    return { x, y };
}

Coordinate coordinate(MapPoint p)
{
    const double longitude = p.x / worldWidth * 360.0 - 180.0;
    const double n = std::numbers::pi * (1 - 2 * p.y / worldWidth);
    const double latitude = std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
    return { latitude, longitude };
}

double metersPerMapPoint(double latitude)
{
    const double lat = std::clamp(latitude, -maxLatitude, maxLatitude);
    return 2 * std::numbers::pi * earthRadius * std::cos(lat * std::numbers::pi / 180.0) / worldWidth;
}

double wrapX(double x)
{
    double w = std::fmod(x, worldWidth);
    if (w < 0)
        w += worldWidth;
    // A tiny negative remainder, such as -1e-12, plus worldWidth rounds to worldWidth itself,
    // which the half-open range excludes.
    return w >= worldWidth ? 0 : w;
}

double clampY(double y)
{
    return std::clamp(y, 0.0, worldWidth);
}

double shortestDX(double a, double b)
{
    // At most one world is added or taken, so wrap both values first: from 0.9 to 0.1 of the
    // width, -0.8 becomes 0.2, eastward.
    double d = b - a;
    if (d > worldWidth / 2)
        d -= worldWidth;
    else if (d < -worldWidth / 2)
        d += worldWidth;
    return d;
}

double normalizedLongitude(double longitude)
{
    double l = std::fmod(longitude, 360.0);
    if (l > 180)
        l -= 360;
    else if (l <= -180)
        l += 360;
    return l;
}

} // namespace vt::MapProjection
