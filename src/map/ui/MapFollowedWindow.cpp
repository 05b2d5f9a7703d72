#include "map/ui/MapFollowedWindow.h"

#include <QWidget>

namespace vt {

MapFollowedWindow* MapFollowedWindow::of(QWidget* window)
{
    return dynamic_cast<MapFollowedWindow*>(window);
}

} // namespace vt
