#pragma once

#include "map/MapCamera.h"

#include <optional>

namespace vt {

// A part of the world by its centre and its extent in degrees.
struct MapRegion {
    Coordinate center;
    double latitudeDelta = 0;
    double longitudeDelta = 0;
    bool operator==(const MapRegion&) const = default;

    static MapRegion of(const MapCamera& camera);
};

// Where the last map was left, shared by every map window of the run, so that
// a new map window opens there. Main thread.
namespace MapSessionMemory {

std::optional<MapRegion>& region();
bool& userAdjustedZoom();

} // namespace MapSessionMemory
} // namespace vt
