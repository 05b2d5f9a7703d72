#pragma once

namespace vt {

class CatalogDocumentController;
class ZoomKeyMainMenu;

// "Open Recent" in the File menu, below Open…: the recent catalogs, filled
// anew each time it shows, and the item that clears them.
namespace OpenRecentMenu {

// Nothing when the menu has no Open… item.
void install(ZoomKeyMainMenu& mainMenu, CatalogDocumentController& controller);

} // namespace OpenRecentMenu

} // namespace vt
