#pragma once

#include <QString>

namespace vt {

// The texts of a catalog the system refused to let us read.
namespace CatalogOpenWords {

QString notAllowed(const QString& name);
// Names the package folder and the permission missing for it.
QString notAllowedSuggestion(const QString& folder);

} // namespace CatalogOpenWords
} // namespace vt
