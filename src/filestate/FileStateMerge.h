#pragma once

#include "filestate/FileNote.h"
#include "filestate/FileState.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUuid>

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

// The verdict of one item as the user sees it, compared across two runs to
// count what changed outside the application.
struct Known {
    enum class Kind { offline, present, missing, replaced, inTrash, cloudOnly, changed };
    Kind kind = Kind::present;
    QString drive; // for offline

    // Drive names compare as Unicode text.
    bool operator==(const Known& other) const;

    // Missing first, then replaced, then the note; present without any.
    static Known of(const QUuid& id, const QSet<QUuid>& missing, const QSet<QUuid>& changed,
        const QHash<QUuid, FileNote>& notes);
};

// One item of the library as the merge sees it.
struct NowItem {
    QUuid id;
    QString path;
    bool declined = false;
};

// What one check run leaves published.
struct Result {
    // Items checked whose verdict was taken.
    QSet<QUuid> checked;
    Outside outside;
    QSet<QUuid> missing;
    // Items whose path now holds a different file.
    QSet<QUuid> changed;
    QHash<QUuid, FileNote> notes;
    // Items found under a new path, with that path.
    QHash<QUuid, QString> follows;
    // Path → why the file cannot be used.
    QHash<QString, QString> unreachable;
    // Items found present again whose declined relocation is forgotten.
    QSet<QUuid> clearDeclined;
    // Items whose path changed while the run was under way: checked again.
    QSet<QUuid> moved;
};

// Turns one run's verdicts into what the library publishes. `states` holds the
// verdicts other than present, `checkedPaths` every item checked with the path
// it was checked at; a scoped run keeps the old verdicts of the items it did
// not check. Pure: no file is touched.
Result merge(const QHash<QUuid, FileState>& states, const QHash<QUuid, QString>& checkedPaths, bool scoped,
    const QList<NowItem>& now, const QSet<QUuid>& oldMissing, const QSet<QUuid>& oldChanged,
    const QHash<QUuid, FileNote>& oldNotes, const QSet<QUuid>& checkedBefore);

// Path → reason of every unusable item; a later item at the same path wins.
QHash<QString, QString> unreachableMap(const QList<QPair<QUuid, QString>>& pairs, const QSet<QUuid>& missing,
    const QSet<QUuid>& changed, const QHash<QUuid, FileNote>& notes);

// First match wins: missing, replaced, in the Trash, drive not connected; none
// when the file can be used (also only in the cloud or changed by another app).
std::optional<QString> unavailableReason(bool missing, bool changed, const std::optional<FileNote>& note);
// Whether there is such a reason, without its text: asked for every item of a
// large catalog.
bool unusable(bool missing, bool changed, const FileNote* note);

} // namespace FileStateMerge
} // namespace vt

Q_DECLARE_METATYPE(vt::FileStateMerge::Outside)
