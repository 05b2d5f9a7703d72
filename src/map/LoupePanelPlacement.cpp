/*
 * Clamps the panel's left and top edges into the area, then subtracts the height to give the
 * bottom-left corner.
 */
#include "map/LoupePanelPlacement.h"

#include <algorithm>

namespace vt::LoupePanelPlacement {

MapPoint origin(Offset offset, MapSize panel, Area area)
{
    const double x
        = std::min(std::max(area.minX, area.maxX - panel.width), std::max(area.minX, area.minX + offset.dx));
    const double top = std::min(area.maxY, std::max(area.minY + panel.height, area.maxY + offset.dy));
    return { x, top - panel.height };
}

} // namespace vt::LoupePanelPlacement
