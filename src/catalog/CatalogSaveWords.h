#pragma once

#include <QString>

#include <optional>

namespace vt {

// The texts of opening and saving a catalog that the catalog document shows.
namespace CatalogSaveWords {

// Names used in the texts when a catalog has none of its own.
QString catalogFallbackName(); // "Catalog"

QString changedElsewhere(const QString& name, const std::optional<QString>& by);
QString changedElsewhereSuggestion();

QString diskFull(const QString& name);
QString diskFullSuggestion();
QString cannotBeChanged(const QString& name);
QString cannotBeChangedSuggestion();
QString diskNotAvailable(const QString& name);
QString diskNotAvailableSuggestion();
QString notSaved(const QString& name);
QString notSavedSuggestion();

// A damaged catalog that has a backup.
QString damagedWithBackup();
QString damagedWithBackupSuggestion();
QString openBackup(); // "Open Backup"
QString cancel(); // "Cancel"

// The note shown once after opening a catalog of a newer version.
QString newerVersionMessage();
QString newerVersionInformative();
QString ok(); // "OK"

} // namespace CatalogSaveWords
} // namespace vt
