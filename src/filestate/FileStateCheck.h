#pragma once

#include "filestate/FileNumberIndex.h"
#include "filestate/FileStamp.h"
#include "filestate/FileState.h"
#include "filestate/VolumeTable.h"
#include "platform/FileIdentity.h"
#include "platform/MountTable.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace vt {

class CheckedFolders;

// Shared path and volume rules of the file state checks, and the classifier of
// one catalogued file. A drive's root is the folder it is mounted on (see
// DriveRoots); a path on the start-up disk has none.
namespace FileStateCheck {

// The drive root that holds the path, or none for a path on the start-up disk.
// Reads the mount table only, never the drive.
std::optional<QString> volumesRoot(const QString& path);
// The same in this mount table alone.
std::optional<QString> volumesRoot(const QString& path, const MountTable& table);

// The drive name of a path: the last component of its root, or the start-up
// disk's name.
QString driveName(const QString& path);
QString driveName(const QString& path, const MountTable& table);

// The file-system type of the mount at exactly this mount point, none when
// nothing is mounted there; a share's folder on the gvfs mount has that
// mount's. Reads only the mount table.
std::optional<QString> mountTableFSType(const QString& mountPoint, const MountTable& table);
std::optional<QString> mountTableFSType(const QString& mountPoint);

// The file-system type of the drive holding the path; empty when it cannot be
// examined. Touches the drive.
QString fsType(const QString& path);

// Whether a file-system type is one of the network file systems.
bool isNetworkFileSystem(const QString& fsType);
const QSet<QString>& networkFileSystems();

// File systems whose file numbers survive a move within the drive, so that a
// file found at a new path with a known number is the same file.
const QSet<QString>& stableFileSystems();

// The errno values after which a drive counts as not answering.
const QSet<int>& unreachableErrors();

// The volume name of the start-up disk, read once; "this computer’s disk" when it
// has none.
QString thisMacDiskName();

// Why the file must not be opened now: a catalog found it unreachable, its
// drive was last found not to answer, or, off the main thread, the path cannot
// be examined or names a pipe, socket or device (reading it could wait for
// ever). None when it may be opened. On the main thread it never touches the
// drive.
std::optional<QString> refusesOpen(const QString& path);

// The drive name shown for a path. On the main thread from the cache only.
QString diskName(const QString& path);

// Free bytes of the drive holding the path; none when it cannot be asked.
std::optional<qint64> freeBytes(const QString& path);

// Found, or there but closed to this process: lstat's answer is 0, EPERM or EACCES.
bool answersWith(int error);

// What the classifier asks of the file system and the drive caches; the
// system's by default, a fake in tests.
struct Disk {
    // lstat of the path: 0, or the errno. Sets the inode on success.
    std::function<int(const QString& path, quint64* inode)> lstat;
    // The volume UUID text of the drive holding the file at the path.
    std::function<std::optional<QString>(const QString& path)> volumeUUID;
    // The volume text of its device number, which identities recorded where
    // no UUID could be read carry.
    std::function<std::optional<QString>(const QString& path)> deviceText;
    std::function<QString(const QString& path)> fsType;
    std::function<std::optional<FileStamp>(const QString& path)> stamp;
    std::function<FileNumberIndex::Answer(const QString& volumePath, quint64 fileID)> pathFromFileNumber;
    // What tells the file at the path from a later one given its number.
    std::function<std::optional<FileOrigin>(const QString& path)> origin;
    std::function<bool(const QString& path)> knownUnreachable;
    std::function<void(const QString& path, int error)> noteError;
    // Whether the path is a folder with nothing in it, as a drive's mount
    // point is once the drive is gone.
    std::function<bool(const QString& path)> emptyFolder;

    static const Disk& system();
};

struct Identity {
    std::optional<QString> uuid;
    std::optional<quint64> inode;
};

// The state of one catalogued file from what the disk shows now and what the
// catalog recorded: its identity (volume, file number and origin) and stamp.
// A file found by the recorded number is followed only when the identity
// confirms it: by its origin, or, for an identity without one, by the recorded
// stamp. `folders`, when given, keeps what was learnt of the path's folder for
// the classifier's later calls of the same check. Touches the drive:
// background work only.
FileState classify(const QString& path, const std::optional<FileIdentity>& recorded,
    const VolumeTable& volumes, bool following, const QSet<QString>& supportedExtensions,
    const std::optional<FileStamp>& stamp, const Disk& disk = Disk::system(),
    CheckedFolders* folders = nullptr);

Identity identity(const QString& path, const Disk& disk = Disk::system());
// The path moved from its drive root (or "/") onto another volume path.
QString rebase(const QString& path, const QString& volumePath);
FileNumberIndex::Answer pathFromFileNumber(const QString& volumePath, quint64 fileID);
// The path in the other Unicode normalization, none when both are the same.
std::optional<QString> otherNormalization(const QString& path);
bool hasOldICloudStub(const QString& path, const Disk& disk = Disk::system());
// A path inside a Trash folder: the home Trash or a drive's ".Trash-UID".
bool isInTrash(const QString& path);

} // namespace FileStateCheck
} // namespace vt
