#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

// How an open request is sorted: the application's own "vantorelle:" links,
// catalog packages, and every other file or folder (added to a catalog).
namespace OpenRouting {

// The scheme exactly "vantorelle", compared as text.
bool isInternalURL(const QString& item);
// A path whose extension, lower-cased, is "vantorelle".
bool isCatalogPackage(const QString& path);

struct Sorted {
    QStringList internalURLs;
    QStringList catalogs;
    QStringList others;
};
// Keeps the order of the request within each kind.
Sorted sort(const QStringList& items);

// The component identifier of a licence link ("vantorelle://license/<id>"):
// host exactly "license" and a first path component; none otherwise.
std::optional<QString> licenceIdentifier(const QString& url);

} // namespace OpenRouting
} // namespace vt
