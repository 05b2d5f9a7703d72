/*
 * Builds the ordered list of objects that may answer a menu command and hands it to CommandChain
 * to validate or send. Providers are asked afresh on each chain() call, so the list follows the
 * active window and its focus. The constructor fills four stages, and setProvider() fills or
 * replaces stages later. quit() bypasses the chain.
 */
#include "platform/ui/CommandRouter.h"

#include "platform/CommandChain.h"
#include "platform/ui/CommandWindow.h"

#include <QApplication>
#include <QWidget>

namespace vt {

CommandRouter& CommandRouter::shared()
{
    static CommandRouter router;
    return router;
}

CommandRouter::CommandRouter()
{
    setProvider(Stage::focus, [this]() -> CommandResponder* {
        QWidget* focus = firstResponder();
        if (QWidget* field = TextFieldCommands::textField(focus)) {
            // The one m_textField is pointed at a new field on each call, so a chain should not be
            // kept once the focus moves.
            m_textField.setField(field);
            return &m_textField;
        }
        // A widget inside the window that answers commands itself.
        for (QWidget* w = focus; w && !w->isWindow(); w = w->parentWidget()) {
            // The nearest ancestor wins. The walk stops short of the window itself, which the
            // window stages look at.
            if (auto* responder = dynamic_cast<CommandResponder*>(w))
                return responder;
        }
        return nullptr;
    });
    setProvider(Stage::catalogWindow, []() -> CommandResponder* {
        CommandWindow* window = CommandWindow::of(keyWindow());
        return window ? window->windowCommands() : nullptr;
    });
    // Any other window that answers commands, such as the map window.
    setProvider(Stage::mapWindow, []() -> CommandResponder* {
        QWidget* window = keyWindow();
        // A CommandWindow has had its turn in the catalogWindow stage and must not appear twice.
        if (!window || CommandWindow::of(window))
            return nullptr;
        return dynamic_cast<CommandResponder*>(window);
    });
    setProvider(Stage::framework, [this] { return &m_framework; });
}

void CommandRouter::setProvider(Stage stage, Provider provider)
{
    m_providers[std::size_t(stage)] = std::move(provider);
}

QList<CommandResponder*> CommandRouter::chain()
{
    QList<CommandResponder*> responders;
    // The array is indexed by Stage, so the enum's order decides who is asked first.
    for (const Provider& provider : m_providers) {
        if (!provider)
            continue;
        if (CommandResponder* responder = provider())
            responders << responder;
    }
    return responders;
}

bool CommandRouter::validate(MenuItemState& item)
{
    return CommandChain::validate(chain(), item);
}

bool CommandRouter::send(const MenuItemState& item)
{
    return CommandChain::send(chain(), item);
}

bool CommandRouter::send(const QString& action)
{
    MenuItemState item;
    item.action = action;
    return send(item);
}

void CommandRouter::quit()
{
    if (m_quit)
        m_quit();
}

QWidget* CommandRouter::keyWindow()
{
    return QApplication::activeWindow();
}

QWidget* CommandRouter::firstResponder()
{
    QWidget* window = keyWindow();
    return window ? window->focusWidget() : nullptr;
}

} // namespace vt
