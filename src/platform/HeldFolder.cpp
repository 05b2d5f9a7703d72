/*
 * Opens folders as descriptors and ties each descriptor's life to one object. Every open ends in
 * taking(), which stores the descriptor or the errno just set. The link-free open asks the kernel
 * to refuse links and walks the path by hand only where that call does not exist.
 */
#include "platform/HeldFolder.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace vt {

namespace {

constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Each name opened below the last with O_NOFOLLOW.
int byNames(const QByteArray& path)
{
    int fd = ::open("/", kFlags);
    for (const QByteArray& name : path.split('/')) {
        if (fd < 0)
            return -1;
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..") {
            // Not in the clean paths given here; refused rather than reasoned about.
            ::close(fd);
            errno = EINVAL;
            return -1;
        }
        const int next = ::openat(fd, name.constData(), kFlags | O_NOFOLLOW);
        // Saved because the calls below may overwrite errno. Opening a link with these flags can
        // report ENOTDIR, so a link is looked for and reported as ELOOP, the error openat2 gives.
        int error = errno;
        struct stat st { };
        if (next < 0 && ::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            error = ELOOP;
        ::close(fd);
        errno = error;
        fd = next;
    }
    return fd;
}

} // namespace

HeldFolder::~HeldFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_error(other.m_error)
{
}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept
{
    // The descriptor held before goes to the other object, which closes it when destroyed.
    std::swap(m_fd, other.m_fd);
    std::swap(m_error, other.m_error);
    return *this;
}

HeldFolder HeldFolder::taking(int fd)
{
    HeldFolder folder;
    folder.m_fd = fd;
    // Reads errno, so nothing that could change it may run between the failed open and this call.
    folder.m_error = fd < 0 ? errno : 0;
    return folder;
}

HeldFolder HeldFolder::open(const QString& path)
{
    return taking(::open(QFile::encodeName(path).constData(), kFlags));
}

HeldFolder HeldFolder::openLinkFree(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (!native.startsWith('/')) {
        errno = EINVAL;
        return taking(-1);
    }
    open_how how {};
    how.flags = kFlags;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const int fd = int(::syscall(SYS_openat2, AT_FDCWD, native.constData(), &how, sizeof how));
    // Only a missing system call leads to the walk by name; any other error, ELOOP included, is
    // the answer.
    if (fd >= 0 || errno != ENOSYS)
        return taking(fd);
    return taking(byNames(native));
}

QString HeldFolder::inside(const QString& name) const
{
    // With descriptor 7 and "a.jpg" this is "/proc/self/fd/7/a.jpg"; it holds only in this process
    // and while this object keeps the descriptor open.
    return QStringLiteral("/proc/self/fd/") + QString::number(m_fd) + u'/' + name;
}

} // namespace vt
