/*
 * Defines the constructor and destructor, which add nothing to QMainWindow's own behaviour.
 */
#include "app/ui/DocumentWindow.h"

namespace vt {

DocumentWindow::DocumentWindow(QWidget* parent)
    : QMainWindow(parent)
{
}

DocumentWindow::~DocumentWindow() = default;

} // namespace vt
