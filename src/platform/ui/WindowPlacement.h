#pragma once

#include <QRect>

#include <optional>

class QWidget;

namespace vt {

// Placing top-level widgets with the rules of WindowGeometry. Where windows
// get no position (Wayland) only the sizes take effect.
namespace WindowPlacement {

// Leaves a window alone that shows at least 60 by 40 on some screen; moves any
// other, shrunk if needed, onto the free area of its own screen, else the
// screen of the active window, else the primary one.
void snapOntoVisibleScreenIfNeeded(QWidget* window);

// A window never stands larger than its screen: its outer frame (the title
// bar counted, with room kept for one the desktop has not reported yet) is
// shrunk and moved only as far as needed into the free area of its screen.
void fitOntoScreen(QWidget* window);

// The window's frame (as geometry() gives it) when it is the window's own to
// keep: none while it is hidden, minimised, maximised, full screen or tiled.
std::optional<QRect> ownFrame(const QWidget* window);

} // namespace WindowPlacement
} // namespace vt
