#pragma once

#include "platform/ui/CommandWindow.h"

#include <QString>

class QWidget;

namespace vt {

class ImageLibrary;

// What the application shell asks of a catalog window. The catalog window's
// top-level widget implements it; the shell finds it by casting. Its command
// responder (CommandWindow::windowCommands) is the window and its controller
// as one.
class CatalogWindowRole : public CommandWindow {
public:
    // The library of the window's catalog; null while it has none.
    virtual ImageLibrary* catalogLibrary() = 0;
    // Switches to the neighbouring view (grid, list, media); whether it did.
    virtual bool stepView(int by) = 0;
    virtual bool canMoveSelection(bool toTop) const = 0;
    virtual bool canRateFromKeys() const = 0;
    // The window's name in the Window menu: its title without the marks the
    // title bar alone carries (" - Edited"); empty for the title itself.
    virtual QString windowsMenuTitle() const { return {}; }

    // The role of a top-level widget, or null.
    static CatalogWindowRole* of(QWidget* window);
    // The top-level window that shows this library, or null: where sheets
    // about its catalog go.
    static QWidget* windowFor(const ImageLibrary* library);
};

} // namespace vt
