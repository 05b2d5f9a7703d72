#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vt {

namespace {

std::optional<QByteArray> failed(int code, int* error)
{
    if (error)
        *error = code;
    return std::nullopt;
}

// Reads until the array is full or the file ends (`ended`), keeping what was
// read; 0, or the error.
int fill(int fd, QByteArray& bytes, bool& ended)
{
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int failure = errno;
            bytes.truncate(got);
            return failure;
        }
        if (n == 0) {
            bytes.truncate(got);
            ended = true;
            return 0;
        }
        got += n;
    }
    return 0;
}

} // namespace

RegularFile::~RegularFile()
{
    close();
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_error(other.m_error)
    , m_status(other.m_status)
{
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_error = other.m_error;
        m_status = other.m_status;
    }
    return *this;
}

void RegularFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

RegularFile RegularFile::open(const QString& path, Links links)
{
    return openAt(AT_FDCWD, QFile::encodeName(path), links);
}

RegularFile RegularFile::openAt(int folder, const QByteArray& name, Links links)
{
    RegularFile file;
    const bool follow = links == Links::follow;
    // Told by the name first, so that a device is never opened at all (some
    // act on being opened); the open below is checked again.
    struct stat named { };
    if (::fstatat(folder, name.constData(), &named, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        file.m_error = errno;
        return file;
    }
    if (!follow && S_ISLNK(named.st_mode)) {
        file.m_error = ELOOP;
        return file;
    }
    if (!S_ISREG(named.st_mode)) {
        file.m_error = EINVAL;
        return file;
    }
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW);
    int fd;
    do
        fd = ::openat(folder, name.constData(), flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        file.m_error = errno;
        return file;
    }
    file.m_fd = fd;
    if (::fstat(fd, &file.m_status) != 0) {
        file.m_error = errno;
        file.close();
    } else if (!S_ISREG(file.m_status.st_mode)) {
        file.m_error = EINVAL;
        file.close();
    } else {
        // Regular files ignore the flag, but a read on some network file
        // systems would honour it.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return file;
}

QString RegularFile::handOver() const
{
    return isOpen() ? QStringLiteral("/proc/self/fd/") + QString::number(m_fd) : QString();
}

bool RegularFile::attach(QFile& file) const
{
    return isOpen() && file.open(m_fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
}

std::optional<QByteArray> RegularFile::readAll(qint64 limit, int* error)
{
    if (!isOpen())
        return failed(m_error ? m_error : EBADF, error);
    if (m_status.st_size > limit)
        return failed(EFBIG, error);
    // Read straight into the array while the file has the size fstat gave:
    // a large catalog is not copied through a small buffer.
    QByteArray bytes(qsizetype(m_status.st_size), Qt::Uninitialized);
    bool ended = false;
    if (const int failure = fill(m_fd, bytes, ended))
        return failed(failure, error);
    if (ended)
        return bytes;
    // Files that tell no size, or grew since fstat, give the rest.
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failed(errno, error);
        if (got == 0)
            return bytes;
        // The file may have grown since fstat.
        if (bytes.size() + got > limit)
            return failed(EFBIG, error);
        bytes.append(buffer, got);
    }
}

QByteArray RegularFile::readUpTo(qint64 count)
{
    QByteArray bytes;
    if (!isOpen() || count <= 0)
        return bytes;
    bytes.resize(qsizetype(count));
    bool ended = false;
    if (fill(m_fd, bytes, ended))
        return {};
    return bytes;
}

std::optional<QByteArray> RegularFile::read(const QString& path, qint64 limit, int* error, Links links)
{
    RegularFile file = open(path, links);
    if (!file)
        return failed(file.error(), error);
    return file.readAll(limit, error);
}

bool RegularFile::isSpecial(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode)
        && !S_ISDIR(info.st_mode);
}

} // namespace vt
