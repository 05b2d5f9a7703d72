#pragma once

#include <functional>

namespace vt {

class Catalog;

// What an opened catalog tells and asks once its window shows: the note that
// a newer version saved it, and whether to finish an add that did not
// finish. Main thread.
namespace CatalogOpeningQuestions {

// Both, in this order; the catalog's opening finish.
void openingFinished(Catalog& catalog);

// Once per opening, as a sheet: nothing without a window.
void showNewerVersionNoteIfNeeded(Catalog& catalog);

// Asks once the window shows without a sheet and the add's total is counted,
// retrying every 0.5 s; `tries` is the number of earlier tries.
void askUnfinishedAddWhenFree(Catalog& catalog, int tries = 0);
// Retries scheduled and not yet run, over all catalogs.
int retriesWaiting();

// Asks whether to finish the add: the window's "finishAdding:" command.
// Tests install their own.
using FinishAdding = std::function<void(Catalog& catalog)>;
FinishAdding& finishAdding();

} // namespace CatalogOpeningQuestions
} // namespace vt
