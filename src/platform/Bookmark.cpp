#include "platform/Bookmark.h"

#include "platform/BinaryPlist.h"
#include "platform/FileIdentity.h"
#include "platform/MountTable.h"
#include "platform/PlistValue.h"
#include "platform/VolumeID.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQueue>
#include <QSet>

#include <sys/stat.h>

namespace vt::Bookmark {

namespace {

const QString kPath = QStringLiteral("path");
const QString kVolume = QStringLiteral("volumeID");
const QString kInode = QStringLiteral("inode");
const QString kSize = QStringLiteral("size");
const QString kModified = QStringLiteral("modifiedNanoseconds");
const QString kOrigin = QStringLiteral("origin");

qint64 modifiedNanoseconds(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// Neither side has an origin that the other's contradicts.
bool originsAgree(const std::optional<FileOrigin>& found, const Contents& stored)
{
    return !found || !stored.origin || found->kind != stored.origin->kind || *found == *stored.origin;
}

// An inode number is given again after its file is deleted: a file found by its
// number must also have the bookmarked origin, and a regular file its size and
// modification time, which a move or a rename does not change.
bool sameFile(const QString& path, const struct stat& st, const Contents& stored)
{
    if (!originsAgree(FileOrigin::of(path), stored))
        return false;
    if (!stored.size || !stored.modifiedNanoseconds)
        return true;
    return S_ISREG(st.st_mode) && qint64(st.st_size) == *stored.size
        && modifiedNanoseconds(st) == *stored.modifiedNanoseconds;
}

std::optional<struct stat> statOf(const QString& path)
{
    struct stat st { };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

// Breadth first over the folders under `top` on its own device, symbolic links
// not followed, other mounts passed over without a look (a share there that
// stopped answering would hold the search in the kernel); `budget` counts the
// folders read and is shared between searches.
std::optional<QString> findInode(const QString& top, dev_t device, const Contents& stored, int& budget,
    const QSet<QString>& mountPoints, const QString& searchedAlready = {})
{
    QQueue<QString> folders;
    folders.enqueue(top);
    while (!folders.isEmpty() && budget > 0) {
        const QString folder = folders.dequeue();
        --budget;
        const QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : entries) {
            if (mountPoints.contains(entry.filePath()))
                continue;
            const auto st = statOf(entry.filePath());
            if (!st || st->st_dev != device)
                continue;
            if (st->st_ino == ino_t(stored.inode) && sameFile(entry.filePath(), *st, stored))
                return entry.filePath();
            if (S_ISDIR(st->st_mode) && entry.filePath() != searchedAlready)
                folders.enqueue(entry.filePath());
        }
    }
    return std::nullopt;
}

std::optional<QString> findByIdentity(const Contents& stored, int searchedFolders)
{
    const MountTable table = MountTable::current();
    QSet<QString> mountPoints;
    for (const MountTable::Entry& mount : table.entries())
        mountPoints.insert(mount.mountPoint);
    int budget = searchedFolders;
    for (const MountTable::Entry& mount : table.entries()) {
        // A share that stopped answering would hold the search in the kernel:
        // its device is read from the table, and it is touched only when it is
        // the recorded drive. A local drive's root is asked, as a subvolume's
        // device is not the table's.
        std::optional<dev_t> device;
        if (MountTable::isNetworkFileSystem(mount.fsType))
            device = mount.device();
        else if (const auto top = statOf(mount.mountPoint))
            device = top->st_dev;
        // The file found is confirmed by its stored facts, also on a drive
        // named by its device number.
        if (!device || !VolumeID::shared().names(stored.volumeID, *device))
            continue;
        // The nearest folder of the old path that is still there first: a renamed
        // or moved item is most often close by.
        QString near = QFileInfo(stored.path).path();
        while (near.length() > mount.mountPoint.length() && !QFileInfo::exists(near))
            near = QFileInfo(near).path();
        // Then each folder above it in turn, leaving out what was searched
        // already, so that a move to a neighbouring folder is found before the
        // budget goes on the rest of the drive.
        const auto nearStat = statOf(near);
        QString searched;
        if (nearStat && nearStat->st_dev == *device) {
            while (near.length() > mount.mountPoint.length()) {
                if (auto found = findInode(near, *device, stored, budget, mountPoints, searched))
                    return found;
                searched = near;
                near = QFileInfo(near).path();
            }
        }
        if (auto found = findInode(mount.mountPoint, *device, stored, budget, mountPoints, searched))
            return found;
    }
    return std::nullopt;
}

} // namespace

std::optional<Contents> read(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    const PlistValue root = BinaryPlist::read(bytes);
    const PlistValue path = root.value(kPath);
    const PlistValue volume = root.value(kVolume);
    const PlistValue inode = root.value(kInode);
    if (!path.isString() || !volume.isString() || !inode.isInteger() || path.toString().isEmpty())
        return std::nullopt;
    Contents contents { path.toString(), volume.toString(), inode.toUInt64(), std::nullopt, std::nullopt,
        std::nullopt };
    if (const PlistValue size = root.value(kSize); size.isInteger())
        contents.size = size.toInt64();
    if (const PlistValue modified = root.value(kModified); modified.isInteger())
        contents.modifiedNanoseconds = modified.toInt64();
    if (const PlistValue origin = root.value(kOrigin); origin.isString())
        contents.origin = FileOrigin::fromText(origin.toString());
    return contents;
}

QByteArray make(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const auto identity = FileIdentity::of(absolute);
    if (!identity)
        return {};
    PlistValue::Dictionary dictionary;
    dictionary.insert(kPath, absolute);
    dictionary.insert(kVolume, identity->volumeID);
    dictionary.insert(kInode, PlistValue(static_cast<unsigned long long>(identity->fileID)));
    if (identity->origin)
        dictionary.insert(kOrigin, identity->origin->text());
    if (const auto st = statOf(absolute); st && S_ISREG(st->st_mode)) {
        dictionary.insert(kSize, PlistValue(qint64(st->st_size)));
        dictionary.insert(kModified, PlistValue(modifiedNanoseconds(*st)));
    }
    return BinaryPlist::write(PlistValue(dictionary));
}

std::optional<Resolved> resolve(const QByteArray& bytes, int searchedFolders)
{
    const auto stored = read(bytes);
    if (!stored)
        return std::nullopt;
    if (const auto identity = FileIdentity::of(stored->path)) {
        const bool same = identity->volumeID == stored->volumeID && identity->fileID == stored->inode
            && originsAgree(identity->origin, *stored);
        return Resolved { stored->path, !same };
    }
    if (auto found = findByIdentity(*stored, searchedFolders))
        return Resolved { *found, true };
    return std::nullopt;
}

} // namespace vt::Bookmark
