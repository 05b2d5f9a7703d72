#pragma once

#include <chrono>
#include <functional>

class QWidget;

namespace vt {

class Catalog;

// Keeps an open catalog's in-use marker: checks it when the catalog's window
// has opened (claiming the catalog, or asking the user when another live
// session holds it), and refreshes it every 300 s while it stays claimed.
// Main thread.
namespace InUseKeeper {

// The refresh period; tests shorten it.
std::chrono::milliseconds& refreshInterval();

// Once per catalog, after its window has been made. Does nothing without a
// window, without a file or for a catalog in the backups folder. The Close
// answer of the question calls `closeCatalog` on the next turn.
void checkOnOpen(Catalog& catalog, QWidget* window, std::function<void()> closeCatalog);

// Writes the marker and (re)starts its refresh.
void claim(Catalog& catalog);

// Stops refreshing (closing does this before removing the marker).
void stop(Catalog& catalog);
bool isRefreshing(const Catalog& catalog);

} // namespace InUseKeeper
} // namespace vt
