#pragma once

#include "capture/UnitsPrefs.h"

#include <QString>

namespace vt {

// Round lengths for the map's scale bar.
namespace DistanceText {

struct Segment {
    double metres = 0;
    QString label;
    bool operator==(const Segment&) const = default;
};

// The largest of 1, 1.5, 2, 3, 5 and 7.5 times a power of ten not above x; 0
// for x not finite or not positive.
double niceFloor(double x);

// The longest round length not above the limit, in the unit's large step
// (km, mi, nmi) when the limit reaches one, else in its small step (m, ft).
Segment niceSegment(double atMostMetres, DistanceDisplayUnit unit);

} // namespace DistanceText
} // namespace vt
