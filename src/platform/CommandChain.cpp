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
    item.enabled = responder ? responder->validateMenuItem(item) : false;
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
