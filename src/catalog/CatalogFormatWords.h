#pragma once

#include <QString>

namespace vt {

// The user texts of catalogs that cannot be opened.
namespace CatalogFormatWords {

QString olderVersion();
QString oldFormat();
QString damaged();

QString fileNotChanged();
QString damagedSuggestion();

} // namespace CatalogFormatWords
} // namespace vt
