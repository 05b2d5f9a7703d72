#pragma once

#include "app/ui/CatalogClosing.h"
#include "catalog/ui/CatalogPresenters.h"

#include <functional>

class QWidget;

namespace vt {

class CatalogDocumentController;
class DocumentWindow;
class OpenCatalogsList;

// What the document controller does with each catalog it takes in: the
// in-use check after the open, the catalog's user interface, its closing
// questions and their hooks, the notes in the open-catalogs list, and the
// alert of a failed open.
namespace CatalogIntake {

// `closing` and `presenters` are filled here and handed to each catalog taken
// in (the alert of a failed open asks through `presenters` too); they must
// outlive the controller. `commitTyping` ends typing in a window's info pane;
// `windowMade` runs for each catalog window before it shows.
void install(CatalogDocumentController& documents, OpenCatalogsList& openCatalogs,
    CatalogClosing::Hooks& closing, CatalogPresenters::Hooks& presenters,
    std::function<bool(QWidget*)> commitTyping, std::function<void(DocumentWindow&)> windowMade);

} // namespace CatalogIntake

} // namespace vt
