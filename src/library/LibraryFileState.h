#pragma once

#include "filestate/Refusal.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace vt {

class ImageLibrary;

// The file status the check run publishes in a library: the unreachable paths
// derived from it, the items of a drive, following moved files and letting go
// of a drive that stopped answering. Main thread.
namespace LibraryFileState {

// Path → reason of every unusable item, handed to UnreachableFiles; nothing
// while a check applies its result.
void publishUnreachable(ImageLibrary& library);
void setUnreachable(ImageLibrary& library, const QHash<QString, QString>& reasons);
// The drive's items as DriveItems finds them: under the root, or noted offline
// on the drive of that name.
QSet<QUuid> itemIDs(const ImageLibrary& library, const QString& volumeRoot, const QString& volumeName);
// Takes over new paths of files that were found elsewhere, without a word.
void followQuietly(ImageLibrary& library, const QHash<QUuid, QString>& moved);
// A drive stopped answering: the grid lets go of its playing video and the
// media views are told through "VTDriveStoppedAnswering".
void releaseFiles(ImageLibrary& library, const QString& driveRoot);
// What stops writing the item's file now: not found, replaced, in the Trash,
// drive not connected; none when nothing does.
std::optional<Refusal> refusal(const ImageLibrary& library, const QUuid& id);

} // namespace LibraryFileState
} // namespace vt
