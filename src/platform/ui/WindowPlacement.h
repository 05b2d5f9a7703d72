#pragma once

class QWidget;

namespace vt {

// Placing top-level widgets with the rules of WindowGeometry.
namespace WindowPlacement {

// Leaves a window alone that shows at least 60 by 40 on some screen; moves any
// other, shrunk if needed, onto the free area of its own screen, else the
// screen of the active window, else the primary one.
void snapOntoVisibleScreenIfNeeded(QWidget* window);

} // namespace WindowPlacement
} // namespace vt
