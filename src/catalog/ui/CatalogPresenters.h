#pragma once

namespace vt {

// Installs the catalog document's user interface: the save panel, the error
// alerts with their recovery buttons, and the note and question that follow
// opening. The application's launch calls install() once, before any catalog
// opens; what the launch must still provide (opening a catalog for the
// backup offer, the settings page) is CatalogErrorAlert's.
namespace CatalogPresenters {

void install();

} // namespace CatalogPresenters
} // namespace vt
