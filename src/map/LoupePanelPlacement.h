#pragma once

#include "map/MapProjection.h"

namespace vt {

// Where the Loupe Zoom panel sits in the map: an offset from the area's
// top-left corner, clamped so the panel stays inside (the left and top
// edges win when it is larger). Coordinates with y growing upward.
namespace LoupePanelPlacement {

struct Offset {
    double dx = 12; // the panel's left edge minus the area's left edge
    double dy = -12; // the panel's top edge minus the area's top edge
};
struct Area {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
};

// The panel's origin (its bottom-left corner).
MapPoint origin(Offset offset, MapSize panel, Area area);

} // namespace LoupePanelPlacement
} // namespace vt
