#include "platform/DurableWrite.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt::DurableWrite {

namespace {

QString describe(const QString& what, const QString& path, int error)
{
    return QStringLiteral("%1 \"%2\": %3").arg(what, path, qt_error_string(error));
}

QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

QString randomSuffix()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < 12; ++i)
        suffix += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))]);
    return suffix;
}

mode_t modeFor(const QByteArray& target, const Options& options)
{
    if (options.mode)
        return *options.mode & 07777;
    struct stat st { };
    // Set-id bits of a file someone put there are not carried over.
    if (::lstat(target.constData(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 0777;
    return 0644;
}

// Writes all of `bytes`, going on after short writes and interruptions.
bool writeAll(const SysCalls& calls, int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t written = calls.write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = EIO; // a write that makes no progress would loop forever
            return false;
        }
        data += written;
        left -= size_t(written);
    }
    return true;
}

Result syncFolderWith(const SysCalls& calls, const QString& path)
{
    const QByteArray native = path.toUtf8();
    const int fd = calls.open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) {
        const int error = errno;
        return { false, error, describe(QStringLiteral("Could not open the folder"), path, error) };
    }
    int error = 0;
    // Some file systems cannot flush a folder and say so with EINVAL: nothing
    // more can be done there.
    if (calls.fsync(fd) != 0 && errno != EINVAL)
        error = errno;
    calls.close(fd);
    if (error != 0)
        return { false, error, describe(QStringLiteral("Could not flush the folder"), path, error) };
    return { true, 0, {} };
}

} // namespace

SysCalls SysCalls::system()
{
    SysCalls calls;
    calls.open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); };
    calls.write = [](int fd, const void* data, size_t size) { return ::write(fd, data, size); };
    calls.fchmod = [](int fd, mode_t mode) { return ::fchmod(fd, mode); };
    calls.fsync = [](int fd) { return ::fsync(fd); };
    calls.close = [](int fd) { return ::close(fd); };
    calls.rename = [](const char* from, const char* to) { return ::rename(from, to); };
    calls.renameat2 = [](const char* from, const char* to, unsigned flags) {
        return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
    };
    calls.unlink = [](const char* path) { return ::unlink(path); };
    return calls;
}

SysCalls currentSysCalls()
{
    return CallTable::current<SysCalls>();
}

Result writeFile(const QString& target, const QByteArray& bytes, const Options& options)
{
    const SysCalls calls = currentSysCalls();
    const QString folder = parentOf(target);
    const QByteArray nativeTarget = target.toUtf8();
    if (target.isEmpty() || target.endsWith(QLatin1Char('/')))
        return { false, EINVAL, describe(QStringLiteral("Not a file name"), target, EINVAL) };

    const mode_t mode = modeFor(nativeTarget, options);

    // O_EXCL: never write into a file someone else put at the chosen name.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = (folder + QLatin1Char('/') + options.temporaryPrefix + randomSuffix()).toUtf8();
        fd = calls.open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        return { false, error,
            describe(QStringLiteral("Could not create a temporary file beside"), target, error) };
    }

    auto fail = [&](const QString& what, int error, bool open) -> Result {
        if (open)
            calls.close(fd);
        calls.unlink(temporary.constData());
        return { false, error, describe(what, target, error) };
    };

    if (!writeAll(calls, fd, bytes))
        return fail(QStringLiteral("Could not write"), errno, true);
    if (calls.fchmod(fd, mode) != 0)
        return fail(QStringLiteral("Could not set the mode of"), errno, true);
    if (calls.fsync(fd) != 0)
        return fail(QStringLiteral("Could not flush"), errno, true);
    // Network file systems may report a failed write only when the file is closed.
    if (calls.close(fd) != 0)
        return fail(QStringLiteral("Could not finish writing"), errno, false);
    if (calls.rename(temporary.constData(), nativeTarget.constData()) != 0)
        return fail(QStringLiteral("Could not replace"), errno, false);

    return syncFolderWith(calls, folder);
}

Result syncFolder(const QString& path)
{
    return syncFolderWith(currentSysCalls(), path);
}

FolderResult replaceFolder(const QString& from, const QString& to)
{
    const SysCalls calls = currentSysCalls();
    const QByteArray nativeFrom = from.toUtf8();
    const QByteArray nativeTo = to.toUtf8();

    struct stat st { };
    if (::lstat(nativeFrom.constData(), &st) != 0) {
        const int error = errno;
        return { false, false, error, describe(QStringLiteral("Cannot move the folder"), from, error) };
    }
    if (!S_ISDIR(st.st_mode))
        return { false, false, ENOTDIR, describe(QStringLiteral("Not a folder"), from, ENOTDIR) };
    const bool targetExists = ::lstat(nativeTo.constData(), &st) == 0;
    if (targetExists && !S_ISDIR(st.st_mode))
        return { false, false, ENOTDIR, describe(QStringLiteral("Not a folder"), to, ENOTDIR) };

    FolderResult result;
    if (targetExists) {
        if (calls.renameat2(nativeFrom.constData(), nativeTo.constData(), RENAME_EXCHANGE) != 0) {
            const int error = errno;
            if (error == EINVAL || error == ENOSYS)
                return { false, false, error,
                    QStringLiteral("Cannot exchange \"%1\" with \"%2\" in one step: the file system does "
                                   "not support it (%3)")
                        .arg(from, to, qt_error_string(error)) };
            return { false, false, error, describe(QStringLiteral("Could not exchange with"), to, error) };
        }
        result.exchanged = true;
    } else if (calls.rename(nativeFrom.constData(), nativeTo.constData()) != 0) {
        const int error = errno;
        return { false, false, error, describe(QStringLiteral("Could not move the folder to"), to, error) };
    }

    const QString fromParent = parentOf(from);
    const QString toParent = parentOf(to);
    Result flushed = syncFolderWith(calls, toParent);
    if (flushed.ok && fromParent != toParent)
        flushed = syncFolderWith(calls, fromParent);
    result.ok = flushed.ok;
    result.error = flushed.error;
    result.message = flushed.message;
    return result;
}

} // namespace vt::DurableWrite
