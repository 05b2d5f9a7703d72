#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace vt {

// The one backup each catalog keeps: a small package in the backups folder
// holding the catalog file that the latest save replaced.
namespace PreviousCopies {

inline constexpr const char* temporaryPrefix = ".vantorelle-saving-";

// The data folder's "Catalog Backups"; not created by asking.
QString folder();

// Whether the package lies directly inside the backups folder.
bool isInBackups(const std::optional<QString>& package);

// The backup of a catalog package: by its catalog identifier when it has one,
// else by the original path the backups record.
std::optional<QString> find(const QString& package);

// The backup carrying this identifier (temporary folders skipped).
std::optional<QString> findByCatalogID(const QString& catalogID);

// "Name - backup (yyyy-MM-dd HH.mm)" for the date.
QString baseName(const QString& catalogName, const QDateTime& savedAt);

// Makes the file the catalog's backup, replacing its earlier one. Never fails
// to its caller: a failure ends the work quietly. The file must be one that is
// never written in place again (every catalog write replaces the file), since
// on the same drive the backup is a second name for it.
void make(const QString& file, const QString& catalogID, const QString& catalogName,
    const QString& originalPackage, const QDateTime& savedAt);

} // namespace PreviousCopies
} // namespace vt
