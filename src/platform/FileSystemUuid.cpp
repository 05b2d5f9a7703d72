#include "platform/FileSystemUuid.h"

#include <QFile>
#include <QSet>

#include <blkid/blkid.h>

#include <cstdlib>
#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <linux/types.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// Linux 6.10 and later answer for every file system that keeps a UUID; the
// system's headers may be older.
#ifndef FS_IOC_GETFSUUID
struct fsuuid2 {
    __u8 len;
    __u8 uuid[16];
};
#define FS_IOC_GETFSUUID _IOR(0x15, 0, struct fsuuid2)
#endif

namespace vt::FileSystemUuid {

namespace {

// File systems whose statfs id is made from the UUID in their superblock, not
// from the device they are on.
const QSet<QString>& idFromUuid()
{
    static const QSet<QString> types { QStringLiteral("ext2"), QStringLiteral("ext3"), QStringLiteral("ext4"),
        QStringLiteral("btrfs") };
    return types;
}

bool isBlockDevice(const QByteArray& path, dev_t* device = nullptr)
{
    struct stat info { };
    if (::stat(path.constData(), &info) != 0 || !S_ISBLK(info.st_mode))
        return false;
    if (device)
        *device = info.st_rdev;
    return true;
}

// The device node of the mount, the mount table's source first: btrfs and
// some others show an anonymous device number of their own.
std::optional<QString> superblockOf(const MountTable::Entry& entry)
{
    const QByteArray source = QFile::encodeName(entry.source);
    if (entry.source.startsWith(QLatin1String("/dev/")) && isBlockDevice(source))
        if (std::optional<QString> uuid = ofDevice(entry.source))
            return uuid;
    // Major 0 is for file systems without a block device; looking for a node
    // would walk all of /dev for nothing.
    if (entry.deviceMajor == 0)
        return std::nullopt;
    char* name = ::blkid_devno_to_devname(entry.device());
    if (!name)
        return std::nullopt;
    const QString node = QFile::decodeName(name);
    std::free(name);
    dev_t device = 0;
    if (!isBlockDevice(QFile::encodeName(node), &device) || device != entry.device())
        return std::nullopt;
    return ofDevice(node);
}

} // namespace

std::optional<QString> uuidText(const unsigned char* bytes, std::size_t length)
{
    if (length != 16)
        return std::nullopt;
    bool any = false;
    for (std::size_t i = 0; i < length; ++i)
        any = any || bytes[i] != 0;
    if (!any)
        return std::nullopt;
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(bytes), 16).toHex();
    return QString::fromLatin1(
        hex.left(8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) + '-' + hex.mid(20));
}

std::optional<QString> fatSerialText(quint32 serial)
{
    if (serial == 0)
        return std::nullopt;
    return QStringLiteral("%1-%2")
        .arg(serial >> 16, 4, 16, QLatin1Char('0'))
        .arg(serial & 0xffff, 4, 16, QLatin1Char('0'))
        .toUpper();
}

std::optional<QString> ofDevice(const QString& path)
{
    blkid_probe probe = ::blkid_new_probe_from_filename(QFile::encodeName(path).constData());
    if (!probe)
        return std::nullopt;
    std::optional<QString> uuid;
    ::blkid_probe_enable_superblocks(probe, 1);
    ::blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_UUID);
    const char* value = nullptr;
    std::size_t length = 0;
    // The safe probe gives up on a device that holds signs of two file systems.
    if (::blkid_do_safeprobe(probe) == 0 && ::blkid_probe_lookup_value(probe, "UUID", &value, &length) == 0
        && value && *value)
        uuid = QString::fromUtf8(value);
    ::blkid_free_probe(probe);
    return uuid;
}

std::optional<QString> ofMountedFolder(const QString& mountPoint, const QString& fsType)
{
    const int fd = ::open(QFile::encodeName(mountPoint).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QString> uuid;
    fsuuid2 given {};
    given.len = sizeof given.uuid;
    if (::ioctl(fd, FS_IOC_GETFSUUID, &given) == 0)
        uuid = uuidText(given.uuid, given.len);
    if (!uuid && (fsType == QLatin1String("vfat") || fsType == QLatin1String("msdos"))) {
        __u32 serial = 0;
        if (::ioctl(fd, FAT_IOCTL_GET_VOLUME_ID, &serial) == 0)
            uuid = fatSerialText(serial);
    }
    if (!uuid && idFromUuid().contains(fsType)) {
        struct statfs info { };
        if (::fstatfs(fd, &info) == 0 && (info.f_fsid.__val[0] != 0 || info.f_fsid.__val[1] != 0))
            uuid = QStringLiteral("fsid-%1%2")
                       .arg(quint32(info.f_fsid.__val[0]), 8, 16, QLatin1Char('0'))
                       .arg(quint32(info.f_fsid.__val[1]), 8, 16, QLatin1Char('0'));
    }
    ::close(fd);
    return uuid;
}

std::optional<QString> ofMount(const MountTable::Entry& entry)
{
    // A share or a FUSE daemon may hold any call on it for ever; memory file
    // systems have nothing to read.
    if (MountTable::isNetworkFileSystem(entry.fsType) || entry.fsType.startsWith(QLatin1String("fuse")))
        return superblockOf(entry);
    if (std::optional<QString> uuid = superblockOf(entry))
        return uuid;
    if (!entry.source.startsWith(QLatin1String("/dev/")))
        return std::nullopt;
    return ofMountedFolder(entry.mountPoint, entry.fsType);
}

} // namespace vt::FileSystemUuid
