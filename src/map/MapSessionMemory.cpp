#include "map/MapSessionMemory.h"

namespace vt {

MapRegion MapRegion::of(const MapCamera& camera)
{
    const MapRect v = camera.visibleRect();
    const double top = MapProjection::coordinate({ v.midX(), MapProjection::clampY(v.minY()) }).latitude;
    const double bottom = MapProjection::coordinate({ v.midX(), MapProjection::clampY(v.maxY()) }).latitude;
    return { camera.centerCoordinate(), top - bottom, v.width / MapProjection::worldWidth * 360.0 };
}

namespace MapSessionMemory {

std::optional<MapRegion>& region()
{
    static std::optional<MapRegion> value;
    return value;
}

bool& userAdjustedZoom()
{
    static bool value = false;
    return value;
}

} // namespace MapSessionMemory
} // namespace vt
