/*
 * Wires a catalog's save panel, error alerts and opening questions to the functions that carry
 * them out, copying the hooks into each callback so that they outlast this call. The save panel
 * and error presenter replace what was set, while the opening work wraps it.
 */
#include "catalog/ui/CatalogPresenters.h"

#include "catalog/Catalog.h"

namespace vt::CatalogPresenters {

void install(Catalog& catalog, Hooks hooks)
{
    catalog.savePanel = [chooser = hooks.chooser, asker = hooks.asker](
                            Document& document, Document::SaveOperation operation) {
        return CatalogSavePanel::run(document, operation, chooser, asker);
    };
    catalog.errorPresenter = [openDocument = hooks.openDocument, asker = hooks.asker](
                                 Document& document, const DocumentError& error) {
        CatalogErrorAlert::present(document, error, openDocument, asker);
    };
    // Work installed before keeps its place ahead of the note and the question.
    std::function<void(Catalog&)> before = catalog.openingFinished;
    // Installing twice on one catalog would therefore run the opening questions twice.
    catalog.openingFinished
        = [before, asker = hooks.asker, finishAdding = hooks.finishAdding](Catalog& opened) {
              if (before)
                  before(opened);
              CatalogOpeningQuestions::openingFinished(opened, asker, finishAdding);
          };
}

} // namespace vt::CatalogPresenters
