/*
 * Finds a widget's command role by dynamic_cast, which gives null for a null widget, and performs
 * an action only after the responder says it answers it.
 */
#include "platform/ui/CommandWindow.h"

#include "platform/CommandResponder.h"

#include <QWidget>

namespace vt {

CommandWindow* CommandWindow::of(QWidget* window)
{
    return dynamic_cast<CommandWindow*>(window);
}

bool CommandWindow::send(QWidget* window, const QString& action)
{
    CommandWindow* role = of(window);
    CommandResponder* commands = role ? role->windowCommands() : nullptr;
    if (!commands || !commands->answers(action))
        return false;
    MenuItemState item;
    item.action = action;
    commands->perform(item);
    return true;
}

} // namespace vt
