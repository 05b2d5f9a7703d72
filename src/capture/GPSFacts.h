#pragma once

namespace vt {

struct ExtendedMetadata;

// Facts derived from an item's GPS fields.
namespace GPSFacts {

// The position has the marks of one added later by another application: a
// still picture with coordinates but neither GPS time nor GPS status.
bool gpsAddedLater(const ExtendedMetadata& metadata);

} // namespace GPSFacts
} // namespace vt
