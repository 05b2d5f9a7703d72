/*
 * Answers two menu actions by exact string match and forwards them to the document controller.
 */
#include "app/ui/ControllerCommands.h"

#include "app/ui/CatalogDocumentController.h"

namespace vt {

namespace {

const QString kOpenAction = QStringLiteral("openDocument:");
const QString kNewAction = QStringLiteral("newDocument:");

} // namespace

ControllerCommands::ControllerCommands(CatalogDocumentController& controller)
    : m_controller(controller)
{
}

bool ControllerCommands::answers(const QString& action) const
{
    return action == kNewAction || action == kOpenAction;
}

void ControllerCommands::perform(const MenuItemState& item)
{
    // Anything other than New is taken as Open, so perform relies on callers having checked
    // answers() first.
    if (item.action == kNewAction)
        m_controller.newDocument();
    else
        m_controller.openDocumentWithPanel();
}

} // namespace vt
