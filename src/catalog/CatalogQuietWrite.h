#pragma once

#include "catalog/CatalogData.h"

#include <QString>

#include <optional>

namespace vt {

class Catalog;

// Writes into a catalog's package what changed without an edit of the user's
// (items followed to new places, files written since the save), merged into
// the record the package already holds, without marking the document saved
// or troubling the user when it fails. Main thread.
class CatalogQuietWrite {
public:
    // Nothing for catalogs opened read-only or from the backups, packages
    // changed since the last save, or while a save is under way.
    static void writeIfNeeded(Catalog& catalog);

private:
    // The whole record the package holds, when it is still the one the
    // document last read or wrote there.
    static std::optional<CatalogData> savedRecordOnDisk(const Catalog& catalog, const QString& url);
};

} // namespace vt
