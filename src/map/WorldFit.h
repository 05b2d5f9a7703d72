#pragma once

#include "map/MapProjection.h"

#include <QList>

#include <optional>

namespace vt {

// Where the whole-world view stands. No state.
namespace WorldFit {

// The centre for a view `span` degrees of longitude wide: the window that
// covers the most pins, the one nearest the previous centre between equally
// good ones, the previous centre itself unless moving covers more. None for
// no coordinates or a span that is not positive.
std::optional<Coordinate> busiestHalf(
    const QList<Coordinate>& coordinates, double span, std::optional<double> previousLongitude);

// The latitude the whole-world view is centred on.
inline constexpr double centerLatitude = 19.94277111702787;

} // namespace WorldFit
} // namespace vt
