/*
 * Reads the tile details and caption size for new catalogs from the user defaults, with built-in
 * values when a key is absent or holds another type.
 */
#include "library/TileDetailPrefs.h"

#include "platform/UserDefaults.h"

namespace vt::TileDetailPrefs {

QString detailsKey()
{
    return QStringLiteral("VT.grid.newCatalogTileDetails");
}

QString textSizeKey()
{
    return QStringLiteral("VT.grid.newCatalogTileTextSize");
}

TileDetails newCatalogDetails()
{
    return newCatalogDetails(UserDefaults::shared());
}

TileTextSize newCatalogTextSize()
{
    return newCatalogTextSize(UserDefaults::shared());
}

TileDetails newCatalogDetails(const UserDefaults& defaults)
{
    const PlistValue stored = defaults.object(detailsKey());
    if (!stored.isInteger())
        return defaultDetails;
    const TileDetails details = TileDetails(stored.toInt64()).sanitized();
    if (details.contains(TileDetails::clockBadgeChosen))
        return details;
    // Without the chosen bit no clock choice was recorded, so the badge is turned on: a stored 0x1
    // becomes 0xC0001.
    return details | TileDetails::clockBadge | TileDetails::clockBadgeChosen;
}

TileTextSize newCatalogTextSize(const UserDefaults& defaults)
{
    const PlistValue stored = defaults.object(textSizeKey());
    if (!stored.isString())
        return TileTextSize::small;
    // Text other than the four known raw values also gives small.
    return TileTextSize::fromRawValue(stored.toString()).value_or(TileTextSize::small);
}

} // namespace vt::TileDetailPrefs
