#include "platform/FileOrigin.h"

#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {

namespace {

constexpr unsigned kAsked = STATX_TYPE | STATX_INO | STATX_BTIME;

// The inode generation through an open descriptor. Only files and folders are
// opened: opening a device or a pipe could act on it or wait.
std::optional<qint64> generationOf(int folder, const QByteArray& name, const struct statx& info)
{
    if (!S_ISREG(info.stx_mode) && !S_ISDIR(info.stx_mode))
        return std::nullopt;
    const int fd
        = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<qint64> generation;
    struct stat opened { };
    // Some file systems write an int, others a long: a zeroed long holds either.
    long value = 0;
    // The path may have been given to another file since the statx.
    if (::fstat(fd, &opened) == 0 && quint64(opened.st_ino) == info.stx_ino
        && ::ioctl(fd, FS_IOC_GETVERSION, &value) == 0)
        generation = qint64(quint32(value));
    ::close(fd);
    return generation;
}

} // namespace

std::optional<FileOrigin> FileOrigin::of(const QString& path)
{
    struct statx info { };
    if (path.isEmpty()
        || ::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
               kAsked, &info)
            != 0)
        return std::nullopt;
    return of(path, info);
}

std::optional<FileOrigin> FileOrigin::of(const QString& path, const struct statx& info)
{
    return of(AT_FDCWD, QFile::encodeName(path), info);
}

std::optional<FileOrigin> FileOrigin::of(int folder, const QByteArray& name, const struct statx& info)
{
    if (info.stx_mask & STATX_BTIME)
        return FileOrigin { Kind::birth,
            qint64(info.stx_btime.tv_sec) * 1000000000LL + info.stx_btime.tv_nsec };
    if (const std::optional<qint64> generation = generationOf(folder, name, info))
        return FileOrigin { Kind::generation, *generation };
    return std::nullopt;
}

QString FileOrigin::text() const
{
    return QLatin1Char(kind == Kind::birth ? 'b' : 'g') + QString::number(value);
}

std::optional<FileOrigin> FileOrigin::fromText(QStringView text)
{
    if (text.size() < 2 || (text.front() != u'b' && text.front() != u'g'))
        return std::nullopt;
    const QStringView digits = text.mid(1);
    // Only the form text() writes: no sign but a birth's minus, no spaces.
    const bool birth = text.front() == u'b';
    for (qsizetype i = 0; i < digits.size(); ++i)
        if ((digits[i] < u'0' || digits[i] > u'9')
            && !(birth && i == 0 && digits[i] == u'-' && digits.size() > 1))
            return std::nullopt;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok || (!birth && (value < 0 || value > qint64(0xFFFFFFFFu))))
        return std::nullopt;
    return FileOrigin { birth ? Kind::birth : Kind::generation, value };
}

} // namespace vt
