#include "platform/ui/CommandWindow.h"

#include <QWidget>

namespace vt {

CommandWindow* CommandWindow::of(QWidget* window)
{
    return dynamic_cast<CommandWindow*>(window);
}

} // namespace vt
