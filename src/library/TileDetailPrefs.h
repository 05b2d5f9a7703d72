#pragma once

#include "library/TileDetails.h"
#include "library/TileTextSize.h"

#include <QString>

namespace vt {

class UserDefaults;

// The tile look that new catalogs start with, as the Grid settings chose it.
// Only read here; the settings write the keys.
namespace TileDetailPrefs {

QString detailsKey(); // "VT.grid.newCatalogTileDetails"
QString textSizeKey(); // "VT.grid.newCatalogTileTextSize"

// File Name with the clock badge chosen on.
inline constexpr TileDetails defaultDetails
    = TileDetails::fileName | TileDetails::clockBadge | TileDetails::clockBadgeChosen;

// From UserDefaults::shared().
TileDetails newCatalogDetails();
TileTextSize newCatalogTextSize();

TileDetails newCatalogDetails(const UserDefaults& defaults);
TileTextSize newCatalogTextSize(const UserDefaults& defaults);

} // namespace TileDetailPrefs
} // namespace vt
