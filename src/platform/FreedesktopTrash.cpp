#include "platform/FreedesktopTrash.h"

#include "platform/MountTable.h"
#include "platform/NoReplaceMove.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt::FreedesktopTrash {

namespace {

QString dataHome()
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    return data.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : data;
}

QString uid()
{
    return QString::number(::getuid());
}

QString topOf(const QString& mountPoint)
{
    return mountPoint == QLatin1String("/") ? QString() : mountPoint;
}

// Makes the folder and its parents; 0 or errno.
int makeFolder(const QString& path)
{
    return QDir().mkpath(path) ? 0 : (errno ? errno : EACCES);
}

int prepare(const QString& trash)
{
    for (const QString& sub : { QStringLiteral("/files"), QStringLiteral("/info") }) {
        if (::mkdir(QFile::encodeName(trash + sub).constData(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}

struct Place {
    QString trash;
    QString topdir; // empty for the home Trash: its info paths are absolute
    int error = 0;
};

// The Trash for an item on device `device`.
Place placeFor(const QString& path, dev_t device)
{
    const QString home = homeTrash();
    struct stat data { };
    if (::mkdir(QFile::encodeName(dataHome()).constData(), 0700) != 0 && errno != EEXIST)
        makeFolder(dataHome());
    if (::stat(QFile::encodeName(dataHome()).constData(), &data) == 0 && data.st_dev == device) {
        if (::mkdir(QFile::encodeName(home).constData(), 0700) != 0 && errno != EEXIST)
            return { {}, {}, errno };
        return { home, {}, prepare(home) };
    }
    const std::optional<MountTable::Entry> mount = MountTable::current().mountFor(path);
    if (!mount)
        return { {}, {}, EXDEV };
    const QString top = topOf(mount->mountPoint);
    const QString shared = top + QStringLiteral("/.Trash");
    struct stat st { };
    if (::lstat(QFile::encodeName(shared).constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && (st.st_mode & S_ISVTX)) {
        const QString mine = shared + u'/' + uid();
        if ((::mkdir(QFile::encodeName(mine).constData(), 0700) == 0 || errno == EEXIST)
            && prepare(mine) == 0)
            return { mine, top.isEmpty() ? QStringLiteral("/") : top, 0 };
    }
    const QString own = top + QStringLiteral("/.Trash-") + uid();
    if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0 && errno != EEXIST)
        return { {}, {}, errno };
    if (::lstat(QFile::encodeName(own).constData(), &st) != 0 || !S_ISDIR(st.st_mode)
        || st.st_uid != ::getuid())
        return { {}, {}, EACCES };
    return { own, top.isEmpty() ? QStringLiteral("/") : top, prepare(own) };
}

QString candidate(const QString& name, int n)
{
    if (n == 1)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return name + u' ' + QString::number(n);
    return name.left(dot) + u' ' + QString::number(n) + name.mid(dot);
}

QByteArray infoText(const QString& path, const QString& topdir)
{
    QString recorded = path;
    if (!topdir.isEmpty() && topdir != QLatin1String("/") && path.startsWith(topdir + u'/'))
        recorded = path.mid(topdir.size() + 1);
    return QByteArrayLiteral("[Trash Info]\nPath=") + QUrl::toPercentEncoding(recorded, "/")
        + QByteArrayLiteral("\nDeletionDate=")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8() + '\n';
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t now = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (now < 0 && errno == EINTR)
            continue;
        if (now <= 0)
            return false;
        done += now;
    }
    return true;
}

} // namespace

QString homeTrash()
{
    return dataHome() + QStringLiteral("/Trash");
}

QString infoPathFor(const QString& trashedPath)
{
    const QFileInfo file(trashedPath);
    return QFileInfo(file.path()).path() + QStringLiteral("/info/") + file.fileName()
        + QStringLiteral(".trashinfo");
}

Trashed put(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    struct stat item { };
    if (::lstat(QFile::encodeName(absolute).constData(), &item) != 0)
        return { {}, errno };
    const Place place = placeFor(absolute, item.st_dev);
    if (place.error != 0)
        return { {}, place.error };
    struct stat files { };
    if (::stat(QFile::encodeName(place.trash + QStringLiteral("/files")).constData(), &files) != 0)
        return { {}, errno };
    // The Trash of another drive would mean copying; that is not a trash.
    if (files.st_dev != item.st_dev)
        return { {}, EXDEV };
    const QString name = QFileInfo(absolute).fileName();
    const QByteArray info = infoText(absolute, place.topdir);
    for (int n = 1; n < 100000; ++n) {
        const QString chosen = candidate(name, n);
        const QString infoPath
            = place.trash + QStringLiteral("/info/") + chosen + QStringLiteral(".trashinfo");
        const QString target = place.trash + QStringLiteral("/files/") + chosen;
        const QByteArray nativeInfo = QFile::encodeName(infoPath);
        const int fd = ::open(nativeInfo.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return { {}, errno };
        }
        const bool written = writeAll(fd, info) && ::fsync(fd) == 0;
        const int writeError = errno;
        ::close(fd);
        if (!written) {
            ::unlink(nativeInfo.constData());
            return { {}, writeError ? writeError : EIO };
        }
        const int moved = NoReplaceMove::move(absolute, target, false);
        if (moved == 0)
            return { target, 0 };
        ::unlink(nativeInfo.constData());
        if (moved != EEXIST)
            return { {}, moved };
    }
    return { {}, EEXIST };
}

int putBack(const QString& trashedPath, const QString& target)
{
    const int moved = NoReplaceMove::move(trashedPath, target, false);
    if (moved == 0)
        ::unlink(QFile::encodeName(infoPathFor(trashedPath)).constData());
    return moved;
}

QStringList filesFolders(const QStringList& roots)
{
    QStringList folders { homeTrash() + QStringLiteral("/files") };
    const MountTable mounts = MountTable::current();
    for (const QString& root : roots) {
        const std::optional<MountTable::Entry> mount = mounts.mountFor(root);
        if (!mount)
            continue;
        const QString top = topOf(mount->mountPoint);
        folders << top + QStringLiteral("/.Trash-") + uid() + QStringLiteral("/files")
                << top + QStringLiteral("/.Trash/") + uid() + QStringLiteral("/files");
    }
    folders.removeDuplicates();
    return folders;
}

} // namespace vt::FreedesktopTrash
