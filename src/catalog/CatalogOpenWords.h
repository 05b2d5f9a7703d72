#pragma once

#include <QString>

namespace vt {

// The texts of a catalog the system refused to let us read.
namespace CatalogOpenWords {

QString notAllowed(const QString& name);
QString notAllowedSuggestion();
QString ok(); // "OK"
QString openSettings(); // "Open System Settings…"

} // namespace CatalogOpenWords
} // namespace vt
