#include "embed/CopyReplace.h"

#include "adding/StallWatch.h"
#include "embed/LabelEmbed.h"
#include "filestate/FileCalls.h"
#include "platform/AppTemp.h"
#include "platform/PathText.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <system_error>
#include <unistd.h>

namespace vt::CopyReplace {

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

void copyUserAttributes(const QString& from, const QString& to)
{
    const QByteArray source = encoded(from);
    const QByteArray target = encoded(to);
    const ssize_t size = ::llistxattr(source.constData(), nullptr, 0);
    if (size <= 0)
        return;
    QByteArray names(size, '\0');
    const ssize_t got = ::llistxattr(source.constData(), names.data(), names.size());
    if (got <= 0)
        return;
    for (const QByteArray& name : names.left(got).split('\0')) {
        if (!name.startsWith("user."))
            continue;
        const ssize_t length = ::lgetxattr(source.constData(), name.constData(), nullptr, 0);
        if (length < 0)
            continue;
        QByteArray value(length, '\0');
        const ssize_t read = ::lgetxattr(source.constData(), name.constData(), value.data(), value.size());
        if (read < 0)
            continue;
        if (::lsetxattr(target.constData(), name.constData(), value.constData(), size_t(read), 0) != 0)
            throw std::system_error(errno, std::generic_category(), "could not keep an extended attribute");
    }
}

void syncFile(const QString& path)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category());
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (result != 0)
        throw std::system_error(error, std::generic_category());
}

void syncFolder(const QString& path)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

} // namespace

bool sameDevice(const QString& a, const QString& b)
{
    struct stat x { };
    struct stat y { };
    return ::stat(encoded(a).constData(), &x) == 0 && ::stat(encoded(b).constData(), &y) == 0
        && x.st_dev == y.st_dev;
}

void replace(const QString& copy, const QString& path, const struct stat& before,
    const std::function<void(const QString& copy, const QString& file)>& beforeReplace, double stallLimit,
    const QString& shownPath, std::shared_ptr<const FileCalls> calls)
{
    const bool sameDrive = sameDevice(PathText::folderOf(copy), PathText::folderOf(path));
    try {
        // Copies only: a stalled work outlives this call.
        StallWatch::run(
            stallLimit, [copy, path, before, beforeReplace, calls, sameDrive](StallWatch::Token& token) {
                QString staged = copy;
                QString staging;
                if (!sameDrive) {
                    staging = AppTemp::stagingFolder(path);
                    staged = staging + QLatin1Char('/') + PathText::lastComponent(path);
                    StallWatch::copy(copy, staged, token);
                }
                struct Cleanup {
                    QString folder;
                    ~Cleanup()
                    {
                        if (!folder.isEmpty())
                            QDir(folder).removeRecursively();
                    }
                } cleanup { staging };
                if (token.abandoned())
                    throw StallWatch::Stalled {};
                const QByteArray stagedName = encoded(staged);
                if (::chmod(stagedName.constData(), before.st_mode & 07777) != 0)
                    throw std::system_error(
                        errno, std::generic_category(), "could not keep the file's permissions");
                // The owner is kept where the user may give it; a failure leaves the writer's.
                if (::lchown(stagedName.constData(), before.st_uid, before.st_gid) != 0)
                    (void)::lchown(stagedName.constData(), uid_t(-1), before.st_gid);
                copyUserAttributes(path, staged);
                syncFile(staged);
                token.add(1);
                if (beforeReplace)
                    beforeReplace(staged, path);
                struct stat now { };
                if (::stat(encoded(path).constData(), &now) != 0 || !sameFile(before, now))
                    throw std::runtime_error("the file changed while it was being written");
                // Work given up on while a call was stuck comes back here late:
                // its file stays as it was, its item pending.
                if (token.abandoned() || (calls && calls->abandoned()))
                    throw StallWatch::Stalled {};
                if (::rename(stagedName.constData(), encoded(path).constData()) != 0)
                    throw std::system_error(errno, std::generic_category());
                syncFolder(PathText::folderOf(path));
            });
    } catch (const StallWatch::Stalled&) {
        throw;
    } catch (const LabelEmbed::EmbedError&) {
        throw;
    } catch (const std::exception& error) {
        throw LabelEmbed::EmbedError(
            LabelEmbed::EmbedError::Kind::replaceFailed, shownPath, QString::fromLocal8Bit(error.what()));
    }
}

} // namespace vt::CopyReplace
