#pragma once

#include "catalog/ui/CatalogErrorAlert.h"

namespace vt {

class Catalog;

// Installs the catalog document's user interface: the save panel, the error
// alerts with their recovery buttons, and the note and question that follow
// opening. The application installs them on each catalog it takes in, before
// its opening finishes, with its way of opening a catalog for the backup offer.
namespace CatalogPresenters {

void install(Catalog& catalog, CatalogErrorAlert::OpenDocument openDocument = {});

} // namespace CatalogPresenters
} // namespace vt
