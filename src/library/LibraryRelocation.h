#pragma once

#include "filestate/FileStamp.h"
#include "library/IdentityMap.h"
#include "library/ImageAsset.h"
#include "library/LibraryServices.h"
#include "library/MovedFile.h"
#include "platform/FileIdentity.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace vt {

class ImageLibrary;

// Pointing a library's items at their files' new places: files found
// elsewhere, moved forward or back on disk, and followed from other catalogs.
// Main thread, except buildIdentityMap.
namespace LibraryRelocation {

// What a caller already read of a file at its new place.
struct KnownFacts {
    std::optional<FileIdentity> identity;
    std::optional<FileStamp> stamp;
};

// Points the items at their files' new paths, keeping all the catalog knows
// of them; one publication of the items. `route` names the caller. With
// `reidentify` the identity and stamp are read anew at the new paths (unless
// `known` brings them) and a move trail is recorded. Other open catalogs
// holding the same files follow.
void applyRelocations(ImageLibrary& library, const QHash<QUuid, QString>& moved, const QString& route,
    bool reidentify, const QHash<QUuid, KnownFacts>& known = {});

// What moving files forward on disk did, and what it leaves for the caller.
struct MoveForward {
    int refused = 0;
    QList<MovedFile> done;
    int failed = 0;
    QHash<QUuid, QString> relink;
    QList<MovedFile> untouched;
};
struct MoveForwardResult {
    int refused = 0;
    QList<MovedFile> done;
    int failed = 0;
    QList<MovedFile> untouched;
};
// Points the moved items at their new paths after a redo moved their files;
// nothing when any file was refused.
MoveForwardResult applyMoveForward(ImageLibrary& library, const MoveForward& outcome);

// What moving files back on disk did, by file.
struct UndoMoveResult {
    QList<MovedFile> restored;
    QList<MovedFile> goneFromDestination;
    QList<MovedFile> changedAtDestination;
    QList<MovedFile> blocked;
    QList<MovedFile> untouched;
};
// Points the items at the places their files were moved back to, checks
// their files, and gives the result back for the caller to report.
UndoMoveResult applyMoveBack(
    ImageLibrary& library, const UndoMoveResult& result, const QHash<QUuid, QString>& relinkBack);

// Takes the items' current file stamps as the application's own, through the
// catalog's check run.
void adoptStamps(ImageLibrary& library, const QSet<QUuid>& ids);

// The record of an item whose file now has another path: fixed fields from
// the new path (its drive as `services` tell it), the rest as before.
enum class TypeRule { keepKind, kindOfNewPath };
ImageAsset relocatedRecord(
    const ImageAsset& old, const QString& newPath, TypeRule rule, const LibraryServices& services);

// The files under the folders (hidden names, system files, packages and other
// applications' libraries left out) whose volume is wanted and whose extension
// is allowed, by identity. Folders that cannot be read are passed over.
// Blocking; any thread.
IdentityMap buildIdentityMap(
    const QStringList& rootPaths, const QSet<QString>& wantedVolumes, const QSet<QString>& allowed);

} // namespace LibraryRelocation
} // namespace vt
