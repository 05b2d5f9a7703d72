#include "platform/FilePackage.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt::FilePackage {

bool isPackageName(const QString& name)
{
    static const QSet<QString> extensions { "vantorelle", "app", "bundle", "pages", "numbers", "key",
        "photoslibrary", "photolibrary", "aplibrary", "migratedphotolibrary", "fcpbundle", "imovielibrary",
        "lrlibrary", "cocatalog", "rtfd" };
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && extensions.contains(name.sliced(dot + 1).toLower());
}

bool isPackage(const QString& path)
{
    QString name = path;
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    name = name.sliced(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (!isPackageName(name))
        return false;
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

std::optional<QByteArray> failed(int code, int* error)
{
    if (error)
        *error = code;
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> readFileAt(int folder, const QString& name, qint64 limit, int* error)
{
    const int fd = ::openat(folder, QFile::encodeName(name).constData(),
        O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failed(errno, error);
    struct stat info { };
    int refused = 0;
    if (::fstat(fd, &info) != 0)
        refused = errno;
    else if (!S_ISREG(info.st_mode))
        refused = EINVAL;
    else if (info.st_size > limit)
        refused = EFBIG;
    if (refused != 0) {
        ::close(fd);
        return failed(refused, error);
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int code = errno;
            ::close(fd);
            return failed(code, error);
        }
        if (got == 0)
            break;
        // The file may have grown since fstat.
        if (bytes.size() + got > limit) {
            ::close(fd);
            return failed(EFBIG, error);
        }
        bytes.append(buffer, got);
    }
    ::close(fd);
    return bytes;
}

std::optional<QByteArray> readFile(const QString& path, qint64 limit, int* error)
{
    return readFileAt(AT_FDCWD, path, limit, error);
}

int openFolderAt(int folder, const QString& name)
{
    return ::openat(folder, QFile::encodeName(name).constData(),
        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

} // namespace vt::FilePackage
