/*
 * Walks a folder tree with an explicit stack and brings m_numbers in line with what is on the
 * drive. run() opens each folder relative to the root descriptor, compares its stamp with the
 * settled one and calls read() only when they differ. Either way it then pushes the subfolders
 * that m_numbers holds, so read() has to store them first. A folder that cannot be opened or
 * listed is removed or emptied there, and the walk does not go below it.
 */
#include "filestate/DriveWalk.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vt {

namespace {

// Change times are told in wall-clock time, so read() can only compare them with this clock, not
// with a monotonic one.
timespec realTime()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

bool isDot(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

} // namespace

DriveWalk::DriveWalk(DriveFileNumbers& numbers, int rootFd, quint64 device, std::function<bool()> stop,
    std::function<timespec()> wallNow)
    : m_numbers(numbers)
    , m_rootFd(rootFd)
    , m_device(device)
    , m_stop(std::move(stop))
    , m_wallNow(wallNow ? std::move(wallNow) : &realTime)
{
}

int DriveWalk::openFolder(int rootFd, const QByteArray& relative)
{
    // An empty path would fail with ENOENT; "." names the root folder itself.
    const char* path = relative.isEmpty() ? "." : relative.constData();
    open_how how {};
    how.flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    // These hold for each component of the path, whereas O_NOFOLLOW covers only the last one.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_NO_XDEV;
    const int fd = int(::syscall(SYS_openat2, rootFd, path, &how, sizeof how));
    if (fd >= 0 || errno != ENOSYS)
        return fd;
    // Older kernels: the last name is never a link, and the device is checked
    // by the caller.
    return ::openat(rootFd, path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::optional<QByteArray> DriveWalk::nameOf(int folderFd, quint64 fileNumber)
{
    // closedir() closes the descriptor it was given, so a duplicate is used and the caller's stays
    // open.
    const int fd = ::dup(folderFd);
    if (fd < 0)
        return std::nullopt;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return std::nullopt;
    }
    std::optional<QByteArray> name;
    while (const dirent* entry = ::readdir(dir)) {
        if (quint64(entry->d_ino) == fileNumber && !isDot(entry->d_name)) {
            name = QByteArray(entry->d_name);
            break;
        }
    }
    ::closedir(dir);
    return name;
}

bool DriveWalk::run(DriveFileNumbers::Folder from)
{
    std::vector<DriveFileNumbers::Folder> pending { from };
    while (!pending.empty()) {
        if (m_stop && m_stop())
            return false;
        const DriveFileNumbers::Folder folder = pending.back();
        pending.pop_back();
        const int fd = openFolder(m_rootFd, m_numbers.relativePath(folder));
        if (fd < 0) {
            // Gone, or closed to this user, a link or another mount now.
            if (errno == ENOENT || errno == ENOTDIR)
                m_numbers.remove(folder);
            else
                m_numbers.setEmpty(folder);
            continue;
        }
        struct stat info { };
        if (::fstat(fd, &info) != 0 || quint64(info.st_dev) != m_device) {
            ::close(fd);
            m_numbers.setEmpty(folder);
            continue;
        }
        ++m_counts.visited;
        const DriveFileNumbers::Stamp stamp { quint64(info.st_ino), qint64(info.st_ctim.tv_sec),
            qint64(info.st_ctim.tv_nsec) };
        // A folder's change time moves when its own entries change, not when something deeper
        // does. An equal stamp therefore saves the listing, but the subfolders are still visited.
        if (m_numbers.settledStamp(folder) == stamp)
            ::close(fd);
        else if (!read(folder, fd, stamp))
            continue;
        const QList<DriveFileNumbers::Folder> below = m_numbers.subfolders(folder);
        pending.insert(pending.end(), below.cbegin(), below.cend());
    }
    return true;
}

// Takes over `fd`: it is closed here on every path, through closedir() once the stream is open, so
// run() must not close it afterwards.
bool DriveWalk::read(DriveFileNumbers::Folder folder, int fd, const DriveFileNumbers::Stamp& stamp)
{
    // Taken before the listing, so that a slow listing does not make the last change look older
    // than it was when reading began.
    const timespec readAt = m_wallNow();
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        m_numbers.setEmpty(folder);
        return false;
    }
    std::vector<quint64> files;
    QList<QByteArray> subfolders;
    // readdir() returns null both at the end and on an error, and only errno tells them apart, so
    // it is cleared beforehand.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (isDot(entry->d_name))
            continue;
        unsigned char type = entry->d_type;
        quint64 number = entry->d_ino;
        // Some file systems do not give the type in the entry; then each entry is looked up,
        // without following links, and anything but folders and regular files is left out.
        if (type == DT_UNKNOWN) {
            struct stat info { };
            if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
            number = quint64(info.st_ino);
        }
        if (type == DT_DIR)
            subfolders.append(QByteArray(entry->d_name));
        else if (type == DT_REG)
            files.push_back(number);
        errno = 0;
    }
    // A listing cut short is kept, but read again next time.
    const bool complete = errno == 0;
    ::closedir(dir);
    // With 2 settle seconds and a read at second 100, a change at second 97 is settled, but one at
    // 98 is not and the folder is read again next time.
    const bool settled = complete && stamp.seconds < qint64(readAt.tv_sec) - kSettleSeconds;
    m_numbers.setRead(folder, stamp, settled, std::move(files), subfolders);
    ++m_counts.read;
    return true;
}

} // namespace vt
