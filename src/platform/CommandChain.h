#pragma once

#include "platform/CommandResponder.h"

#include <QList>

namespace vt {

// Finding the responder of a command along a chain, front first.
namespace CommandChain {

// The first responder that answers the action; null when none does.
CommandResponder* target(const QList<CommandResponder*>& chain, const QString& action);

// The item is disabled and unchecked when no responder answers its action;
// otherwise the answering responder validates it. Answers whether it is enabled.
bool validate(const QList<CommandResponder*>& chain, MenuItemState& item);

// Sends the command to its responder; false when none answers it.
bool send(const QList<CommandResponder*>& chain, const MenuItemState& item);

} // namespace CommandChain
} // namespace vt
