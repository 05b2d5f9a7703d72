#pragma once

#include "catalog/ui/CatalogAlerts.h"
#include "catalog/ui/CatalogErrorAlert.h"
#include "catalog/ui/CatalogOpeningQuestions.h"
#include "catalog/ui/CatalogSavePanel.h"

namespace vt {

class Catalog;

// Installs the catalog document's user interface: the save panel, the error
// alerts with their recovery buttons, and the note and question that follow
// opening. The application installs them on each catalog it takes in, before
// its opening finishes, with its way of opening a catalog for the backup offer.
namespace CatalogPresenters {

// What the user interface is handed; the application's delegate holds its
// own. An empty asker, chooser or add question is the real one.
struct Hooks {
    // Opens a catalog for the backup a damaged catalog offers; none: the
    // offer cannot be taken.
    CatalogErrorAlert::OpenDocument openDocument;
    // Asks the alerts and questions of the catalog document.
    CatalogAlerts::Asker asker;
    // Answers the save panel in place of the file dialog.
    CatalogSavePanel::Chooser chooser;
    // Asks whether to finish an add that did not finish.
    CatalogOpeningQuestions::FinishAdding finishAdding;
};

void install(Catalog& catalog, Hooks hooks = {});

} // namespace CatalogPresenters
} // namespace vt
