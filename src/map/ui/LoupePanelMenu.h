#pragma once

#include <QString>

namespace vt {

class MapWindowController;

// What the menu commands of the Loupe Zoom panel find and do in a map
// window: nothing, and the "Collapse" title, without a map or a panel.
namespace LoupePanelMenu {

void toggleCollapsed(MapWindowController* map);
// The panel is meant to be on screen and has its view.
bool panelShowing(MapWindowController* map);
// "Expand Loupe Zoom Panel" while collapsed (shown or not), else "Collapse Loupe Zoom Panel".
QString collapseTitle(MapWindowController* map);

} // namespace LoupePanelMenu
} // namespace vt
