#include "catalog/CatalogSaveWords.h"

namespace vt::CatalogSaveWords {

namespace {

QString quoted(const QString& name)
{
    return QStringLiteral("“") + name + QStringLiteral("”");
}

} // namespace

QString catalogFallbackName()
{
    return QStringLiteral("Catalog");
}

QString changedElsewhere(const QString& name, const std::optional<QString>& by)
{
    const QString where
        = by ? QStringLiteral("on ") + *by : QStringLiteral("on another computer or by another user");
    return quoted(name) + QStringLiteral(" was not saved because it was changed ") + where
        + QStringLiteral(" after you opened it.");
}

QString changedElsewhereSuggestion()
{
    return QStringLiteral(
        "To keep your changes, choose File ▸ Save As to save them as a new catalog. To see the "
        "other changes, close this catalog without saving and open it again.");
}

QString diskFull(const QString& name)
{
    return QStringLiteral("The catalog ") + quoted(name)
        + QStringLiteral(" could not be saved because the disk is full.");
}

QString diskFullSuggestion()
{
    return QStringLiteral(
        "Your last saved version is unchanged. Free up some space on that disk and choose File ▸ "
        "Save again, or choose File ▸ Save As to save it somewhere else.");
}

QString cannotBeChanged(const QString& name)
{
    return QStringLiteral("The catalog ") + quoted(name)
        + QStringLiteral(" could not be saved because the file or its folder cannot be changed.");
}

QString cannotBeChangedSuggestion()
{
    return QStringLiteral(
        "It may be locked, read-only, or on a disk that cannot be written to. Your last saved "
        "version is unchanged. Choose File ▸ Save As to save it somewhere else.");
}

QString diskNotAvailable(const QString& name)
{
    return QStringLiteral("The catalog ") + quoted(name)
        + QStringLiteral(" could not be saved because its disk is not available.");
}

QString diskNotAvailableSuggestion()
{
    return QStringLiteral(
        "Reconnect the disk (or network drive) and choose File ▸ Save again, or choose File ▸ "
        "Save As to save it somewhere else. Your changes are still open here.");
}

QString notSaved(const QString& name)
{
    return QStringLiteral("The catalog ") + quoted(name) + QStringLiteral(" could not be saved.");
}

QString notSavedSuggestion()
{
    return QStringLiteral(
        "Your last saved version is unchanged and your changes are still open here. Choose File "
        "▸ Save to try again, or File ▸ Save As to save it somewhere else.");
}

QString damagedWithBackup()
{
    return QStringLiteral("This catalog cannot be opened because it is damaged.");
}

QString damagedWithBackupSuggestion()
{
    return QStringLiteral(
        "The file has not been changed. Vantorelle kept a backup that you can open instead. All "
        "backups are in File ▸ Show Catalog Backups.");
}

QString openBackup()
{
    return QStringLiteral("Open Backup");
}

QString cancel()
{
    return QStringLiteral("Cancel");
}

QString newerVersionMessage()
{
    return QStringLiteral("This catalog was saved by a newer version of Vantorelle.");
}

QString newerVersionInformative()
{
    return QStringLiteral(
        "You can use it normally; anything the newer version added is kept. Update Vantorelle "
        "to use the newest features.");
}

QString ok()
{
    return QStringLiteral("OK");
}

} // namespace vt::CatalogSaveWords
