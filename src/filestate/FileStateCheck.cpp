/*
 * Judges what one look at a catalogued path means, and answers questions about drive names, types,
 * free space and the Trash. classify() first sets aside drives known not to answer, then looks at
 * the path. If something answers there, volume, number, origin and stamp decide whether it is the
 * recorded file; if not, it tries other spellings, the volume's present mount point and the file
 * number. It reaches the disk through the functions of a Disk, of which Disk::system() is the real
 * one.
 */
#include "filestate/FileStateCheck.h"

#include "filestate/CheckedFolders.h"
#include "filestate/DriveRoots.h"
#include "filestate/DriveStatus.h"
#include "filestate/FileNumberIndex.h"
#include "filestate/FileTimes.h"
#include "filestate/GvfsShares.h"
#include "filestate/UnreachableFiles.h"
#include "filestate/VolumeNames.h"
#include "platform/FileIdentity.h"
#include "platform/FileOrigin.h"
#include "platform/MainDelivery.h"
#include "platform/PathText.h"
#include "platform/RegularFile.h"
#include "platform/VolumeID.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace vt::FileStateCheck {

std::optional<QString> volumesRoot(const QString& path)
{
    return DriveRoots::shared().root(path);
}

std::optional<QString> volumesRoot(const QString& path, const MountTable& table)
{
    return DriveRoots::rootIn(path, table);
}

namespace {

QString nameOfRoot(const std::optional<QString>& root)
{
    // A path under no separate drive root belongs to the startup disk.
    return root ? GvfsShares::driveName(*root) : thisMacDiskName();
}

} // namespace

QString driveName(const QString& path)
{
    return nameOfRoot(volumesRoot(path));
}

QString driveName(const QString& path, const MountTable& table)
{
    return nameOfRoot(volumesRoot(path, table));
}

namespace {

bool onMainThread()
{
    return MainDelivery::isMainThread();
}

int systemLstat(const QString& path, quint64* inode)
{
    struct stat info { };
    // The error number itself is returned, 0 for success, because callers must tell "not there"
    // from "the drive did not answer".
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno;
    if (inode)
        *inode = quint64(info.st_ino);
    return 0;
}

bool answers(const QString& path, const Disk& disk)
{
    return answersWith(disk.lstat(path, nullptr));
}

// The file at the path is the one the identity was recorded of, not a new
// file given its freed number.
bool isRecordedFile(const QString& path, const FileIdentity& recorded, const std::optional<FileStamp>& stamp,
    const Disk& disk)
{
    quint64 inode = 0;
    // Stricter than answers(): without a number and an origin to read, a refused look proves
    // nothing about which file this is.
    if (disk.lstat(path, &inode) != 0)
        return false;
    // The volume is taken over from the record, since the path was looked up on that volume's
    // mount.
    const FileIdentity found { recorded.volumeID, inode, disk.origin(path) };
    const std::optional<FileStamp> now = stamp ? disk.stamp(path) : std::nullopt;
    // The stamps must be exactly equal here; the one-second tolerance of differs() is not used to
    // prove identity.
    return recorded.isSameFile(found, now && *now == *stamp);
}

// The identity was recorded where no UUID could be read, on the device that
// holds the path now: the same drive as far as the device can tell, so its
// file is judged by number and origin as on any drive.
bool isRecordedDevice(const QString& path, const FileIdentity& recorded, const Disk& disk)
{
    // The function may be unset in a Disk, so it is tested before the call.
    return VolumeID::isDeviceText(recorded.volumeID) && disk.deviceText
        && disk.deviceText(path) == recorded.volumeID;
}

// The file at the path has the recorded number but was made after the
// recorded file: its birth time or generation is another.
bool isAnotherOrigin(const QString& path, const FileIdentity& recorded, const Disk& disk)
{
    // Without a recorded origin nothing can be told, and the file keeps the benefit of the doubt.
    if (!recorded.origin)
        return false;
    const std::optional<FileOrigin> now = disk.origin(path);
    // Origins of two kinds cannot be compared: a birth time against a generation says nothing, so
    // only a differing value of the same kind counts.
    return now && now->kind == recorded.origin->kind && now->value != recorded.origin->value;
}

// What the file found by its number means for the catalog.
std::optional<FileState> followByNumber(const VolumeTable::Volume& volume, const FileIdentity& recorded,
    bool following, const QSet<QString>& supportedExtensions, const std::optional<FileStamp>& stamp,
    const Disk& disk)
{
    // No value means that the number led nowhere, which classify() turns into "missing". File
    // systems that renumber files are left out, as the number could lead to some other file.
    if (!following || !stableFileSystems().contains(volume.fsType))
        return std::nullopt;
    const FileNumberIndex::Answer answer = disk.pathFromFileNumber(volume.path, recorded.fileID);
    // Passed on before anything else, so that a file is not called missing while the walk may
    // still find it.
    if (answer.searching)
        return FileState::searching();
    const std::optional<QString>& found = answer.path;
    if (!found || !isRecordedFile(*found, recorded, stamp, disk))
        return std::nullopt;
    // Tested before the extension, so a trashed file is reported whatever its name ends in.
    if (isInTrash(*found))
        return FileState::inTrash(*found);
    const QString name = found->section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "IMG_1.JPG" gives "jpg" and "a.tar.gz" gives "gz"; a name without a dot gives an empty text,
    // which passes only if the set is empty or holds it.
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (supportedExtensions.isEmpty() || supportedExtensions.contains(extension))
        return FileState::moved(*found);
    return std::nullopt;
}

FileState stampTest(const QString& path, const std::optional<FileStamp>& recorded, const Disk& disk)
{
    if (!recorded)
        return FileState::present();
    const std::optional<FileStamp> current = disk.stamp(path);
    // The file answered a moment ago, so a stamp that cannot be read is no proof of a change.
    if (!current)
        return FileState::present();
    // The common case is settled here without asking for the file system's type. differs() would
    // give the same answer for these values on any disk.
    if (current->size == recorded->size && current->modified - recorded->modified <= 1.0)
        return FileState::present();
    const bool localTime = FileStamp::localTimeFileSystems().contains(disk.fsType(path));
    return recorded->differs(*current, localTime) ? FileState::changed() : FileState::present();
}

} // namespace

bool answersWith(int error)
{
    // A refusal still shows that the drive replied. The number is not known then, so classify()
    // compares numbers only when the error is 0.
    return error == 0 || error == EPERM || error == EACCES;
}

const Disk& Disk::system()
{
    static const Disk disk {
        &systemLstat,
        [](const QString& path) -> std::optional<QString> {
            struct stat info { };
            if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
                return std::nullopt;
            return VolumeID::shared().forDevice(info.st_dev);
        },
        [](const QString& path) -> std::optional<QString> {
            struct stat info { };
            if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
                return std::nullopt;
            return VolumeID::deviceText(info.st_dev);
        },
        [](const QString& path) { return FileStateCheck::fsType(path); },
        [](const QString& path) { return FileStamp::of(path); },
        [](const QString& volumePath, quint64 fileID) {
            // The qualified name reaches the free function; inside Disk the plain name would mean
            // the member.
            return FileStateCheck::pathFromFileNumber(volumePath, fileID);
        },
        [](const QString& path) { return FileOrigin::of(path); },
        [](const QString& path) { return DriveStatus::shared().isKnownUnreachable(path); },
        [](const QString& path, int error) { DriveStatus::shared().noteError(path, error); },
        [](const QString& path) {
            const QDir folder(path);
            // exists() is asked first, so that a folder that is not there does not pass for an
            // empty one. Hidden and system entries count as content.
            return folder.exists()
                && folder.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        },
    };
    return disk;
}

// The order of the tests matters: each assumes that the earlier ones did not apply. `folders` may
// be null; when given, it carries what was learnt about folders from one file to the next.
FileState classify(const QString& path, const std::optional<FileIdentity>& recorded,
    const VolumeTable& volumes, bool following, const QSet<QString>& supportedExtensions,
    const std::optional<FileStamp>& stamp, const Disk& disk, CheckedFolders* folders)
{
    // Looked up once: the drive's name below comes from the same root.
    const std::optional<QString> root = volumesRoot(path);
    // A drive known not to answer costs no call on it.
    if (root && (disk.knownUnreachable(path) || (volumes.isMountPoint(*root) && !volumes.isConnected(*root))))
        return FileState::offline(nameOfRoot(root));

    quint64 inode = 0;
    // Nothing is in a folder that is not there.
    const int absent = folders ? folders->absence(PathText::folderOf(path), disk) : 0;
    // The error found for the folder stands in for the file's own, which saves a call for each
    // file in a folder that is gone.
    const int error = absent ? absent : disk.lstat(path, &inode);
    if (answersWith(error)) {
        // No cloud-only flag exists here; such files show as present.
        if (!recorded)
            return stampTest(path, stamp, disk);
        const std::optional<QString> uuidNow = disk.volumeUUID(path);
        // With no volume to compare, a number proves nothing, since each file system counts its
        // own; only the stamp is left to judge by.
        if (!uuidNow)
            return stampTest(path, stamp, disk);
        if (*uuidNow == recorded->volumeID || isRecordedDevice(path, *recorded, disk)) {
            // On FAT a differing number is no sign of another file, so there the check is left to
            // the stamp.
            if (error == 0 && inode != recorded->fileID && stableFileSystems().contains(disk.fsType(path)))
                return FileState::replaced();
            // The number freed by a delete goes to the next new file at once:
            // a new photo saved under the old name often has it.
            if (error == 0 && inode == recorded->fileID && isAnotherOrigin(path, *recorded, disk))
                return FileState::replaced();
            return stampTest(path, stamp, disk);
        }
        // Something answers at the path, but on another volume than the recorded one, such as a
        // second card mounted in the same place. The recorded volume is now looked for where it is
        // mounted.
        const VolumeTable::Volume* volume = volumes.mount(recorded->volumeID);
        // The recorded volume is not mounted. Under a drive root that makes the file offline; on
        // the startup disk the file standing there is judged by its stamp.
        if (!volume)
            return root ? FileState::offline(nameOfRoot(root)) : stampTest(path, stamp, disk);
        const QString rebased = rebase(path, volume->path);
        if (rebased != path && answers(rebased, disk))
            return FileState::rebased(rebased);
        if (auto found = followByNumber(*volume, *recorded, following, supportedExtensions, stamp, disk))
            return *found;
        return FileState::missing();
    }

    // These errors come from the drive or the network, not from the file, so they must not end in
    // "missing".
    if (root && unreachableErrors().contains(error)) {
        disk.noteError(path, error);
        return FileState::offline(nameOfRoot(root));
    }
    // The same name may be stored composed or decomposed, for example after a copy from another
    // system. Tried before the number, as it costs one look and no walk.
    if (const std::optional<QString> other = otherNormalization(path); other && answers(*other, disk))
        return FileState::rebased(*other);
    // When the folder itself is absent, no placeholder can be in it.
    if (!absent && hasOldICloudStub(path, disk))
        return FileState::cloudOnly();
    if (recorded) {
        const VolumeTable::Volume* volume = volumes.mount(recorded->volumeID);
        if (!volume) {
            if (root)
                return FileState::offline(nameOfRoot(root));
            // A caller that keeps no folder record gets one for this single question.
            CheckedFolders once;
            return FileState::offline(
                (folders ? *folders : once).unmountedDriveName(path, recorded->volumeID, disk));
        }
        const QString rebased = rebase(path, volume->path);
        // When the volume is still mounted where the path says, the rebased path is the one
        // already tried.
        if (rebased != path) {
            if (answers(rebased, disk))
                return FileState::rebased(rebased);
            if (const std::optional<QString> other = otherNormalization(rebased);
                other && answers(*other, disk))
                return FileState::rebased(*other);
        }
        // Last, because it may need a walk of the drive; the cheaper looks above have all failed
        // by now.
        if (auto found = followByNumber(*volume, *recorded, following, supportedExtensions, stamp, disk))
            return *found;
        return FileState::missing();
    }
    // Without an identity only the mount table can tell. On the startup disk or a mounted drive
    // the file is missing; under a root where nothing is mounted, its drive is offline.
    if (!root || volumes.isMountPoint(*root))
        return FileState::missing();
    return FileState::offline(nameOfRoot(root));
}

Identity identity(const QString& path, const Disk& disk)
{
    Identity out;
    quint64 inode = 0;
    // Only a full success gives a number; after a refusal `inode` would still be 0 and must not be
    // recorded.
    if (disk.lstat(path, &inode) == 0)
        out.inode = inode;
    out.uuid = disk.volumeUUID(path);
    return out;
}

QString rebase(const QString& path, const QString& volumePath)
{
    const QString oldRoot = volumesRoot(path).value_or(QStringLiteral("/"));
    if (volumePath == oldRoot)
        return path;
    // With the old root "/media/u/Card", "/media/u/Card/a.jpg" leaves "/a.jpg", which becomes
    // "/mnt/Card/a.jpg" on "/mnt/Card". The root "/" is not cut off, because the rest must keep
    // its leading slash.
    const QString rest = oldRoot == QLatin1String("/") ? path : path.mid(oldRoot.size());
    if (volumePath == QLatin1String("/"))
        return rest;
    return volumePath + rest;
}

FileNumberIndex::Answer pathFromFileNumber(const QString& volumePath, quint64 fileID)
{
    return FileNumberIndex::shared().path(volumePath, fileID);
}

std::optional<QString> otherNormalization(const QString& path)
{
    const QString composed = path.normalized(QString::NormalizationForm_C);
    // A composed path gives its decomposed form and any other gives the composed one. Plain ASCII
    // is the same in both, so it has no other form and costs no second look.
    const QString candidate = composed == path ? path.normalized(QString::NormalizationForm_D) : composed;
    if (candidate == path)
        return std::nullopt;
    return candidate;
}

bool hasOldICloudStub(const QString& path, const Disk& disk)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : path.left(slash + 1);
    // "/p/a.jpg" is looked for as "/p/.a.jpg.icloud". A path without a slash works too: the folder
    // is empty and mid(0) is the whole name.
    const QString placeholder = folder + QLatin1Char('.') + path.mid(slash + 1) + QStringLiteral(".icloud");
    return disk.lstat(placeholder, nullptr) == 0;
}

bool isInTrash(const QString& path)
{
    // Judged by the path text alone. The last pattern has no closing slash because a user number
    // follows it, as in "/.Trash-1000/".
    if (path.contains(QStringLiteral("/.Trash/")) || path.contains(QStringLiteral("/.Trashes/"))
        || path.contains(QStringLiteral("/.Trash-")))
        return true;
    // The home Trash has no telling name of its own, so it is recognised by its place in the data
    // folder, which the variable can move.
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return PathText::isInside(
        PathText::canonical(path), PathText::canonical(dataHome + QStringLiteral("/Trash")));
}

// No value means that the file may be opened; otherwise the text is the reason to show.
std::optional<QString> refusesOpen(const QString& path)
{
    if (std::optional<QString> reason = UnreachableFiles::shared().reason(path))
        return reason;
    if (DriveStatus::shared().isKnownUnreachable(path))
        return QStringLiteral("Drive not connected: ") + driveName(path);
    if (onMainThread()) {
        // Only so that the drive's answer is refreshed when it is old.
        DriveStatus::shared().isReachable(path);
        // The main thread must not wait on a drive, so it makes no lstat and leaves the rest to
        // the code that opens the file.
        return std::nullopt;
    }
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        DriveStatus::shared().noteError(path, errno);
        return QStringLiteral("not there");
    }
    if (RegularFile::isSpecial(path))
        return QStringLiteral("not a regular file");
    return std::nullopt;
}

QString diskName(const QString& path)
{
    // Names are not read from the drive on the main thread here; VolumeNames answers instead.
    if (onMainThread())
        return VolumeNames::shared().name(path);
    const std::optional<QString> root = volumesRoot(path);
    // A file marked unreachable gets its disk name without a read of the drive.
    if (!UnreachableFiles::shared().reason(path)) {
        if (!root)
            return thisMacDiskName();
        if (std::optional<QString> name = VolumeNames::read(*root); name && !name->isEmpty())
            return *name;
    }
    if (root)
        return root->section(QLatin1Char('/'), -1);
    return VolumeNames::startupDiskName();
}

std::optional<qint64> freeBytes(const QString& path)
{
    struct statvfs info { };
    if (::statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // Blocks open to ordinary users, counted in units of f_frsize: 1,000,000 blocks of 4096 bytes
    // give 4,096,000,000. Both are widened before multiplying.
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

std::optional<QString> mountTableFSType(const QString& mountPoint, const MountTable& table)
{
    const QString wanted = PathText::canonical(mountPoint);
    std::optional<QString> type;
    // The last entry on a mount point is the one mounted over the others.
    for (const MountTable::Entry& entry : table.entries())
        if (PathText::canonical(entry.mountPoint) == wanted)
            type = entry.fsType;
    // A share's folder on the gvfs mount is a drive of its own, of that mount's type.
    if (!type) {
        // Only reached when the folder is no mount point itself: a share at
        // "/run/user/1000/gvfs/x" takes the type of the mount at "/run/user/1000/gvfs".
        const QString parent = wanted.left(wanted.lastIndexOf(u'/'));
        for (const MountTable::Entry& entry : table.entries())
            if (GvfsShares::isSharesType(entry.fsType) && PathText::canonical(entry.mountPoint) == parent)
                type = entry.fsType;
    }
    return type;
}

std::optional<QString> mountTableFSType(const QString& mountPoint)
{
    return mountTableFSType(mountPoint, MountTable::current());
}

QString fsType(const QString& path)
{
    struct stat info { };
    // Follows a final link, unlike the lstat calls above, so the type is that of the disk holding
    // the target. On failure the text is empty, which is in neither the stable nor the local-time
    // set.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return FileTimes::fileSystemName(info.st_dev, path).value_or(QString());
}

const QSet<QString>& stableFileSystems()
{
    // FAT and exFAT number files by their place in a folder, so a move renumbers them.
    static const QSet<QString> names { "apfs", "hfs", "hfsplus", "ext2", "ext3", "ext4", "btrfs", "xfs",
        "f2fs", "zfs", "ntfs", "ntfs3", "bcachefs" };
    return names;
}

const QSet<QString>& networkFileSystems()
{
    return MountTable::networkFileSystems();
}

bool isNetworkFileSystem(const QString& fsType)
{
    return MountTable::isNetworkFileSystem(fsType);
}

const QSet<int>& unreachableErrors()
{
    // ENOENT is left out on purpose of the test in classify(): it is an answer from a working
    // drive.
    static const QSet<int> errors { ENOTCONN, ETIMEDOUT, EIO, EHOSTDOWN, EHOSTUNREACH, ENETDOWN, ENETUNREACH,
        ENXIO, ESTALE };
    return errors;
}

QString thisMacDiskName()
{
    // Read once and kept while the program runs, so a disk renamed meanwhile keeps its earlier
    // name here.
    static const QString name = VolumeNames::orFallback(VolumeNames::startupDiskName());
    return name;
}

} // namespace vt::FileStateCheck
