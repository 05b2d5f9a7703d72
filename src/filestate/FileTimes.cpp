/*
 * Turns the nanosecond part of a file's times into digit texts no finer than the file system's own
 * precision. fractions() reads the times and the device, finds the file system's name by device or
 * path, looks up its digit counts and cuts the nanoseconds to them. A name without a row leaves
 * the precision unknown, and trailing zeros are dropped instead. listText() puts such a text
 * behind the formatted whole seconds. The mount table is shared by all threads under a lock.
 */
#include "filestate/FileTimes.h"

#include "platform/MountTable.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

namespace vt::FileTimes {

namespace {

// The mount table, read again when older than two seconds or when it does not
// know the device.
std::optional<QString> fromMountTable(dev_t device)
{
    using Clock = std::chrono::steady_clock;
    static std::mutex lock;
    static MountTable table;
    static std::optional<Clock::time_point> readAt;
    std::lock_guard guard(lock);
    const auto find = [&]() -> std::optional<QString> {
        for (const MountTable::Entry& entry : table.entries())
            if (entry.device() == device)
                return entry.fsType;
        return std::nullopt;
    };
    const Clock::time_point now = Clock::now();
    // An empty readAt forces the first reading. A device in no entry costs a new reading on every
    // call, however young the table is.
    if (readAt && now - *readAt < std::chrono::seconds(2))
        if (auto found = find())
            return found;
    // Old, or a device it does not know (a drive mounted since): read it again.
    table = MountTable::current();
    // The time was taken before the reading, so a slow reading counts towards the table's age.
    readAt = now;
    return find();
}

std::optional<QString> fromStatfs(const QString& path)
{
    struct statfs info { };
    if (::statfs(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // The names are keys for digits() and must match its spelling; tmpfs, nfs and overlay have no
    // row there and count as unknown precision.
    static const QHash<long, QString> names {
        { long(EXT4_SUPER_MAGIC), QStringLiteral("ext4") },
        { long(BTRFS_SUPER_MAGIC), QStringLiteral("btrfs") },
        { long(XFS_SUPER_MAGIC), QStringLiteral("xfs") },
        { long(TMPFS_MAGIC), QStringLiteral("tmpfs") },
        { long(MSDOS_SUPER_MAGIC), QStringLiteral("vfat") },
        { long(NFS_SUPER_MAGIC), QStringLiteral("nfs") },
        { long(0xFF534D42), QStringLiteral("cifs") },
        { long(0x2011BAB0), QStringLiteral("exfat") },
        { long(OVERLAYFS_SUPER_MAGIC), QStringLiteral("overlay") },
    };
    const auto found = names.constFind(long(info.f_type));
    return found == names.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

} // namespace

std::optional<QString> fileSystemName(dev_t device, const QString& path)
{
    if (auto name = fromMountTable(device))
        return name;
    return fromStatfs(path);
}

// No value means unknown, while 0 means known to keep no fraction: vfat gives two digits for the
// creation time and no text for the modification time.
std::optional<Digits> digits(const std::optional<QString>& fileSystem)
{
    if (!fileSystem)
        return std::nullopt;
    // Linux names of the same file systems share their rows.
    static const QHash<QString, Digits> table {
        { QStringLiteral("apfs"), { 9, 9 } },
        { QStringLiteral("ext4"), { 9, 9 } },
        { QStringLiteral("xfs"), { 9, 9 } },
        { QStringLiteral("btrfs"), { 9, 9 } },
        { QStringLiteral("ntfs3"), { 7, 7 } },
        { QStringLiteral("smbfs"), { 7, 7 } },
        { QStringLiteral("cifs"), { 7, 7 } },
        { QStringLiteral("smb3"), { 7, 7 } },
        { QStringLiteral("exfat"), { 2, 2 } },
        { QStringLiteral("msdos"), { 2, 0 } },
        { QStringLiteral("vfat"), { 2, 0 } },
        { QStringLiteral("hfs"), { 0, 0 } },
        { QStringLiteral("hfsplus"), { 0, 0 } },
        { QStringLiteral("afpfs"), { 0, 0 } },
        { QStringLiteral("webdav"), { 0, 0 } },
        { QStringLiteral("davfs"), { 0, 0 } },
    };
    const auto found = table.constFind(*fileSystem);
    return found == table.constEnd() ? std::nullopt : std::optional<Digits>(*found);
}

std::optional<QString> text(qint64 nanoseconds, int count, bool unknown)
{
    if (nanoseconds < 0 || nanoseconds > 999'999'999)
        return std::nullopt;
    // Written in place: every file an add makes an item of has two of these.
    char digits[9];
    // Filled from the right so leading zeros stay: 5000000 becomes 005000000, and 005 if trailing
    // zeros are then dropped.
    for (int i = 8; i >= 0; --i, nanoseconds /= 10)
        digits[i] = char('0' + nanoseconds % 10);
    int length = 9;
    if (unknown) {
        while (length > 0 && digits[length - 1] == '0')
            --length;
    } else {
        if (count <= 0)
            return std::nullopt;
        // Cut, not rounded: 129999999 with count 2 gives 12.
        length = std::min(count, 9);
    }
    // True only for zero nanoseconds with an unknown count.
    if (length == 0)
        return std::nullopt;
    return QString::fromLatin1(digits, length);
}

// The date must already include the fraction: 100.75 with “75” gives second 100, whereas a plain
// 100 would come out as 99. Dates before 2001 work too, -0.25 giving second -1.
QString listText(
    const PlistDate& date, const std::optional<QString>& fraction, const DateFormatter& formatter)
{
    if (!fraction || fraction->isEmpty())
        return formatter.string(date.toDateTime());
    bool ok = false;
    const double part = (QStringLiteral("0.") + *fraction).toDouble(&ok);
    if (!ok)
        return formatter.string(date.toDateTime());
    // Halves away from zero, as the stored time is the whole seconds plus the fraction.
    const double whole = std::round(date.secondsSince2001 - part);
    return formatter.string(PlistDate { whole }.toDateTime()) + QLatin1Char('.') + fraction->left(3);
}

Fractions fractions(const QString& path)
{
    struct statx info { };
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_BASIC_STATS | STATX_BTIME, &info)
        != 0)
        return {};
    // statx gives the device in two parts, joined here to compare with the mount table's entries.
    const dev_t device = makedev(info.stx_dev_major, info.stx_dev_minor);
    const std::optional<Digits> kept = digits(fileSystemName(device, path));
    Fractions out;
    // Without this bit the file system reported no creation time, and created stays absent. The
    // count 0 passed for an unknown precision is not used by text().
    if (info.stx_mask & STATX_BTIME)
        out.created = text(info.stx_btime.tv_nsec, kept ? kept->created : 0, !kept);
    out.modified = text(info.stx_mtime.tv_nsec, kept ? kept->modified : 0, !kept);
    return out;
}

} // namespace vt::FileTimes
