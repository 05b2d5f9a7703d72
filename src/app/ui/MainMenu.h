#pragma once

#include <memory>

namespace vt {

class CommandRouter;
class ZoomKeyMainMenu;

// The application's whole menu bar, built in code: the application menu, File,
// Edit, Find, View, Action, Window and Help, with every item, key and title.
// Command keys are Ctrl here and Option keys Alt. The desktop keeps the Meta
// key, so Control-Command keys follow it: full screen is F11, and Embed
// Annotations takes Shift in place of Control.
namespace MainMenu {

std::unique_ptr<ZoomKeyMainMenu> build(CommandRouter& router);
std::unique_ptr<ZoomKeyMainMenu> build();

} // namespace MainMenu
} // namespace vt
