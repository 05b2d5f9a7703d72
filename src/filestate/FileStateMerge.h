#pragma once

#include "filestate/FileNote.h"

#include <QMap>
#include <QString>

#include <functional>

#include <optional>

namespace vt {

// Merging file-state results into a catalog, and why an item's file cannot be
// used now.
namespace FileStateMerge {

// What a check found changed outside the application, counted per kind and
// per drive, and told in one line for the status bar and the window's alert.
struct Outside {
    qint64 renamed = 0;
    qint64 moved = 0;
    qint64 trashed = 0;
    qint64 replaced = 0;
    qint64 deleted = 0;
    qint64 putBack = 0;
    qint64 changedByApp = 0;
    // The file's name (and its new name after a rename) when exactly one
    // change is counted.
    std::optional<QString> oneName;
    std::optional<QString> oneNewName;
    // Per drive name: catalogued files on a drive that went away, and items
    // whose drive came back.
    QMap<QString, qint64> disconnected;
    QMap<QString, qint64> connected;

    qint64 changes() const;
    void add(const Outside& other);
    bool isEmpty() const;
    // Each drive gone away counts at least as many as `itemsOnDrive` gives:
    // the message speaks of every item on the drive.
    Outside withDriveTotals(const std::function<qint64(const QString& drive)>& itemsOnDrive) const;
    // Lines joined with " · "; empty when there is nothing to say.
    QString message() const;

    bool operator==(const Outside&) const = default;
};

// First match wins: missing, replaced, in the Trash, drive not connected; none
// when the file can be used (also only in the cloud or changed by another app).
std::optional<QString> unavailableReason(bool missing, bool changed, const std::optional<FileNote>& note);

} // namespace FileStateMerge
} // namespace vt
