#pragma once

namespace vt {

class Catalog;

// Installs the catalog document's user interface: the save panel, the error
// alerts with their recovery buttons, and the note and question that follow
// opening. The application installs them on each catalog it takes in, before
// its opening finishes; what the launch must still provide (opening a catalog
// for the backup offer, the settings page) is CatalogErrorAlert's.
namespace CatalogPresenters {

void install(Catalog& catalog);

} // namespace CatalogPresenters
} // namespace vt
