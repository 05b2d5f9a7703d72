#pragma once

#include "catalog/ui/CatalogAlerts.h"

#include <functional>

namespace vt {

class Catalog;

// What an opened catalog tells and asks once its window shows: the note that
// a newer version saved it, and whether to finish an add that did not
// finish. Main thread.
namespace CatalogOpeningQuestions {

// Asks whether to finish the add; empty, the window's "finishAdding:"
// command asks. Tests hand in their own.
using FinishAdding = std::function<void(Catalog& catalog)>;

// Both, in this order; the catalog's opening finish. The note is asked
// through `asker` (the real alert without one).
void openingFinished(
    Catalog& catalog, const CatalogAlerts::Asker& asker = {}, const FinishAdding& finishAdding = {});

// Once per opening, as a sheet: nothing without a window.
void showNewerVersionNoteIfNeeded(Catalog& catalog, const CatalogAlerts::Asker& asker = {});

// Asks once the window shows without a sheet and the add's total is counted,
// retrying every 0.5 s; `tries` is the number of earlier tries.
void askUnfinishedAddWhenFree(Catalog& catalog, const FinishAdding& finishAdding = {}, int tries = 0);
// Retries scheduled and not yet run, over all catalogs.
int retriesWaiting();

} // namespace CatalogOpeningQuestions
} // namespace vt
