#pragma once

#include <QString>

namespace vt {

// The texts of the application shell's windows and menus: the catalog window,
// Open Recent, the open panel and open failures.
namespace ShellWords {

QString nameColumn(); // "Name"
QString typeColumn(); // "Type"
QString ratingColumn(); // "Rating"
QString itemCount(qsizetype n); // "1 item", "12 items"
QString readOnlySuffix(); // " (Read-Only)"
QString editedSuffix(); // " - Edited"
QString openRecent(); // "Open Recent"
QString clearMenu(); // "Clear Menu"
QString openPanelTitle(); // "Open"
QString catalogFilter(); // "Catalogs (*.vantorelle)"
QString openFailed(); // an open failure without a description of its own
QString ok(); // "OK"

} // namespace ShellWords
} // namespace vt
