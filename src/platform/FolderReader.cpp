#include "platform/FolderReader.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace vt {

FolderReader::Listing FolderReader::list(int fd) const
{
    // A descriptor of its own for the listing: `fd` stays the caller's.
    Listing listing;
    const int own = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    DIR* dir = own < 0 ? nullptr : ::fdopendir(own);
    if (!dir) {
        listing.error = errno ? errno : EIO;
        if (own >= 0)
            ::close(own);
        return listing;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            // A listing that breaks off keeps what it had; the error is told.
            listing.error = errno;
            break;
        }
        if (entry->d_name[0] == '.')
            continue;
        listing.names.push_back(Name { QByteArray(entry->d_name), entry->d_type });
    }
    ::closedir(dir);
    return listing;
}

std::optional<struct statx> FolderReader::status(int fd, const QByteArray& name) const
{
    struct statx info { };
    if (::statx(fd, name.constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS | STATX_BTIME,
            &info)
        != 0)
        return std::nullopt;
    return info;
}

const FolderReader& FolderReader::system()
{
    static const FolderReader reader;
    return reader;
}

} // namespace vt
