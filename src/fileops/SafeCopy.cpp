#include "fileops/SafeCopy.h"

#include "platform/NoReplaceMove.h"

#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt::SafeCopy {

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

Step failure(int error)
{
    return Step::failedWith(QString::fromLocal8Bit(std::strerror(error)));
}

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash > 0 ? path.left(slash) : QStringLiteral("/");
}

class Fd {
public:
    explicit Fd(int fd)
        : m_fd(fd)
    {
    }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Copies every byte and the permissions and times; errno on failure.
int copyContents(int in, int out, const struct stat& st)
{
    off_t left = st.st_size;
    while (left > 0) {
        const ssize_t n
            = ::copy_file_range(in, nullptr, out, nullptr, size_t(std::min<off_t>(left, 1 << 30)), 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
                break;
            return errno;
        }
        if (n == 0)
            break;
        left -= n;
    }
    // What copy_file_range would not take, by plain reads and writes.
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break;
        for (ssize_t put = 0; put < n;) {
            const ssize_t w = ::write(out, buffer + put, size_t(n - put));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            put += w;
        }
    }
    ::fchmod(out, st.st_mode & 07777);
    const struct timespec times[2] = { st.st_atim, st.st_mtim };
    ::futimens(out, times);
    if (::fsync(out) != 0)
        return errno;
    return 0;
}

} // namespace

QString partialName(const QString& target)
{
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    const QString hex = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
    return target.left(slash + 1) + QLatin1Char('.') + target.mid(slash + 1)
        + QStringLiteral(".vantorelle-part-") + hex;
}

Step moveNoReplace(const QString& from, const QString& to)
{
    const int error = NoReplaceMove::move(from, to, false);
    if (error == 0)
        return Step::ok();
    if (error == EEXIST)
        return { Step::Kind::taken, {} };
    return failure(error);
}

Step copyComplete(const QString& from, const QString& to)
{
    Fd in(::open(encoded(from).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return failure(errno);
    struct stat st;
    if (::fstat(in.get(), &st) != 0)
        return failure(errno);
    if (!S_ISREG(st.st_mode))
        return failure(EISDIR);

    Fd unnamed(::open(encoded(folderOf(to)).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (unnamed.get() >= 0) {
        if (const int error = copyContents(in.get(), unnamed.get(), st))
            return failure(error);
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(unnamed.get());
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, encoded(to).constData(), AT_SYMLINK_FOLLOW) == 0)
            return Step::ok();
        if (errno == EEXIST)
            return { Step::Kind::taken, {} };
        if (errno != ENOENT && errno != EPERM && errno != EOPNOTSUPP)
            return failure(errno);
        // No /proc: fall through to the named partial.
        if (::lseek(in.get(), 0, SEEK_SET) != 0)
            return failure(errno);
    }

    const QString partial = partialName(to);
    const QByteArray partialPath = encoded(partial);
    Fd out(::open(partialPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.get() < 0)
        return failure(errno);
    if (const int error = copyContents(in.get(), out.get(), st)) {
        ::unlink(partialPath.constData());
        return failure(error);
    }
    const Step placed = moveNoReplace(partial, to);
    if (placed.kind != Step::Kind::done)
        ::unlink(partialPath.constData());
    return placed;
}

} // namespace vt::SafeCopy
