#include "map/MapSlideshow.h"

namespace vt {

std::optional<QUuid> MapSlideshow::itemToShow(const MapSlideshow* show)
{
    if (!show || !show->isRunning() || show->isFilling())
        return std::nullopt;
    return show->currentID();
}

} // namespace vt
