#include "catalog/ui/CatalogPresenters.h"

#include "catalog/Catalog.h"
#include "catalog/ui/CatalogErrorAlert.h"
#include "catalog/ui/CatalogOpeningQuestions.h"
#include "catalog/ui/CatalogSavePanel.h"

namespace vt::CatalogPresenters {

void install()
{
    Document::savePanel() = &CatalogSavePanel::run;
    Document::errorPresenter() = &CatalogErrorAlert::present;
    // Work installed before keeps its place ahead of the note and the question.
    std::function<void(Catalog&)> before = Catalog::openingFinished();
    Catalog::openingFinished() = [before](Catalog& catalog) {
        if (before)
            before(catalog);
        CatalogOpeningQuestions::openingFinished(catalog);
    };
}

} // namespace vt::CatalogPresenters
