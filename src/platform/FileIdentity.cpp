/*
 * Builds a file's identity from its path and judges whether two identities mean the same file.
 */
#include "platform/FileIdentity.h"

#include "platform/VolumeID.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace vt {

std::optional<FileIdentity> FileIdentity::of(const QString& path)
{
    struct statx info { };
    if (path.isEmpty()
        || ::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
               STATX_TYPE | STATX_INO | STATX_BTIME, &info)
            != 0)
        return std::nullopt;
    // The origin comes from the same statx, so inode and birth time belong together even if the
    // path changes hands meanwhile.
    return FileIdentity { VolumeID::shared().forDevice(makedev(info.stx_dev_major, info.stx_dev_minor)),
        quint64(info.stx_ino), FileOrigin::of(path, info) };
}

bool FileIdentity::isSameFile(const FileIdentity& found, bool seenUnchanged) const
{
    if (volumeID != found.volumeID || fileID != found.fileID)
        return false;
    // Values of different kinds cannot be compared: one counts nanoseconds, the other is a
    // generation number.
    if (origin && found.origin && origin->kind == found.origin->kind)
        return origin->value == found.origin->value;
    return seenUnchanged;
}

} // namespace vt
