#pragma once

#include "platform/CommandResponder.h"

namespace vt {

class CatalogDocumentController;
class OpenCatalogsList;

// Save and Save As of the key window's catalog; a saved catalog is noted in
// the open-catalogs list and the recent list. Main thread.
class DocumentCommands : public CommandResponder {
public:
    DocumentCommands(CatalogDocumentController& controller, OpenCatalogsList& openCatalogs);

    bool answers(const QString& action) const override;
    bool validateMenuItem(MenuItemState& item) override;
    void perform(const MenuItemState& item) override;

private:
    CatalogDocumentController& m_controller;
    OpenCatalogsList& m_openCatalogs;
};

} // namespace vt
