#pragma once

#include "catalog/CatalogInUse.h"

#include <QString>

namespace vt {

// The texts of the question asked when another session holds a catalog.
namespace InUseWords {

// "“name”", or "This catalog" without a display name.
QString catalogTitle(const QString& displayName);

QString message(const QString& catalogTitle, const CatalogInUse::Marker& marker, bool sameMachine);
QString informative(bool sameMachine);

// Who holds the catalog, as kept for the changed-elsewhere error.
QString openElsewhereBy(const CatalogInUse::Marker& marker, bool sameMachine);

QString openReadOnly(); // first button, response 1000
QString openAnyway(); // second button, 1001
QString close(); // third button, 1002

} // namespace InUseWords
} // namespace vt
