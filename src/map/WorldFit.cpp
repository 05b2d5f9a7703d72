#include "map/WorldFit.h"

#include <QSet>

#include <cmath>
#include <vector>

namespace vt::WorldFit {

namespace {

double circular(double a, double b)
{
    const double d = std::fabs(a - b);
    return d > 180 ? 360 - d : d;
}

} // namespace

std::optional<Coordinate> busiestHalf(
    const QList<Coordinate>& coordinates, double span, std::optional<double> previousLongitude)
{
    if (coordinates.isEmpty() || !(span > 0))
        return std::nullopt;
    const double half = span > 360 ? 176.4 : span * 0.5 * 0.98;
    std::vector<double> longitudes;
    longitudes.reserve(coordinates.size());
    std::vector<double> distinct;
    QSet<double> seen;
    for (const Coordinate& c : coordinates) {
        const double l = MapProjection::normalizedLongitude(c.longitude);
        longitudes.push_back(l);
        if (!seen.contains(l)) {
            seen.insert(l);
            distinct.push_back(l);
        }
    }
    const double previous = MapProjection::normalizedLongitude(previousLongitude.value_or(0));
    std::vector<double> candidates { previous };
    for (double g : distinct) {
        candidates.push_back(MapProjection::normalizedLongitude(g + half));
        candidates.push_back(MapProjection::normalizedLongitude(g - half));
    }
    const auto count = [&](double candidate) {
        int n = 0;
        for (double l : longitudes) {
            if (circular(l, candidate) <= half + 0.000000001)
                ++n;
        }
        return n;
    };
    double best = candidates.front();
    int bestCount = count(best);
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        const int n = count(candidates[i]);
        if (n > bestCount
            || (n == bestCount && circular(candidates[i], previous) < circular(best, previous))) {
            best = candidates[i];
            bestCount = n;
        }
    }
    return Coordinate { centerLatitude, best };
}

} // namespace vt::WorldFit
