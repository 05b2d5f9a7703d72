#include "platform/CommandChain.h"

namespace vt::CommandChain {

CommandResponder* target(const QList<CommandResponder*>& chain, const QString& action)
{
    if (action.isEmpty())
        return nullptr;
    for (CommandResponder* responder : chain) {
        if (responder && responder->answers(action))
            return responder;
    }
    return nullptr;
}

bool validate(const QList<CommandResponder*>& chain, MenuItemState& item)
{
    CommandResponder* responder = target(chain, item.action);
    if (!responder) {
        // Nobody to ask: no check mark stays from a window that is gone.
        item.checked = false;
        item.enabled = false;
        return false;
    }
    item.enabled = responder->validateMenuItem(item);
    return item.enabled;
}

bool send(const QList<CommandResponder*>& chain, const MenuItemState& item)
{
    CommandResponder* responder = target(chain, item.action);
    if (!responder)
        return false;
    responder->perform(item);
    return true;
}

} // namespace vt::CommandChain
