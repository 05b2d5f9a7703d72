#pragma once

#include <functional>

class QWidget;

namespace vt {

class Catalog;

// Checks an open catalog's in-use marker when its window has opened: claims
// the catalog (the catalog then refreshes its marker), or asks the user when
// another live session holds it. Main thread.
namespace InUseKeeper {

// Once per catalog, after its window has been made. Does nothing without a
// window, without a file or for a catalog in the backups folder. The Close
// answer of the question calls `closeCatalog` on the next turn.
void checkOnOpen(Catalog& catalog, QWidget* window, std::function<void()> closeCatalog);

} // namespace InUseKeeper
} // namespace vt
