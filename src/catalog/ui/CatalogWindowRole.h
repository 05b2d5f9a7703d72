#pragma once

#include "platform/ui/CommandWindow.h"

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

    // The role of a top-level widget, or null.
    static CatalogWindowRole* of(QWidget* window);
    // The top-level window that shows this library, or null: where sheets
    // about its catalog go.
    static QWidget* windowFor(const ImageLibrary* library);
};

} // namespace vt
