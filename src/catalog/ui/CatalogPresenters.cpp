#include "catalog/ui/CatalogPresenters.h"

#include "catalog/Catalog.h"
#include "catalog/ui/CatalogErrorAlert.h"
#include "catalog/ui/CatalogOpeningQuestions.h"
#include "catalog/ui/CatalogSavePanel.h"

namespace vt::CatalogPresenters {

void install(Catalog& catalog, CatalogErrorAlert::OpenDocument openDocument)
{
    catalog.savePanel = &CatalogSavePanel::run;
    catalog.errorPresenter
        = [openDocument = std::move(openDocument)](Document& document, const DocumentError& error) {
              CatalogErrorAlert::present(document, error, openDocument);
          };
    // Work installed before keeps its place ahead of the note and the question.
    std::function<void(Catalog&)> before = catalog.openingFinished;
    catalog.openingFinished = [before](Catalog& opened) {
        if (before)
            before(opened);
        CatalogOpeningQuestions::openingFinished(opened);
    };
}

} // namespace vt::CatalogPresenters
