#pragma once

#include "platform/CommandResponder.h"

namespace vt {

class CatalogDocumentController;

// New and Open… of the document controller, answered with or without a
// catalog window in front. Main thread.
class ControllerCommands : public CommandResponder {
public:
    explicit ControllerCommands(CatalogDocumentController& controller);

    bool answers(const QString& action) const override;
    void perform(const MenuItemState& item) override;

private:
    CatalogDocumentController& m_controller;
};

} // namespace vt
