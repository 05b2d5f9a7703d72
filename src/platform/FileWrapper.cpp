#include "platform/FileWrapper.h"

#include "platform/DocumentError.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {

namespace {

QByteArray native(const QString& path)
{
    return path.toUtf8();
}

QByteArray readAll(const QString& path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw DocumentError::posix(errno, path);
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            throw DocumentError::posix(error, path);
        }
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    ::close(fd);
    return bytes;
}

void flush(const QString& path, bool folder)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        throw DocumentError::posix(errno, path);
    const char* data = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : EIO;
            ::close(fd);
            throw DocumentError::posix(error, path);
        }
        data += written;
        left -= size_t(written);
    }
    if (::fsync(fd) != 0 && errno != EINVAL) {
        const int error = errno;
        ::close(fd);
        throw DocumentError::posix(error, path);
    }
    if (::close(fd) != 0)
        throw DocumentError::posix(errno, path);
}

} // namespace

const FileWrapper* FileWrapper::child(const QString& name) const
{
    const auto it = children.constFind(name);
    return it == children.cend() ? nullptr : &*it;
}

FileWrapper FileWrapper::read(const QString& path)
{
    struct stat st { };
    if (::stat(native(path).constData(), &st) != 0)
        throw DocumentError::posix(errno, path);
    if (S_ISREG(st.st_mode))
        return file(readAll(path));
    if (!S_ISDIR(st.st_mode))
        throw DocumentError::file(DocumentError::readNoSuchFile, path);
    if (::access(native(path).constData(), R_OK | X_OK) != 0)
        throw DocumentError::posix(errno, path);
    FileWrapper result = folder();
    const QStringList names
        = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString inside = path + QLatin1Char('/') + name;
        struct stat entry { };
        if (::lstat(native(inside).constData(), &entry) != 0)
            continue;
        if (!S_ISREG(entry.st_mode) && !S_ISDIR(entry.st_mode))
            continue;
        try {
            result.children.insert(name, read(inside));
        } catch (const DocumentError&) {
            // An unreadable entry is left out, as if it were not there.
        }
    }
    return result;
}

void FileWrapper::write(const QString& path) const
{
    if (!isFolder()) {
        writeAll(path, contents);
        return;
    }
    if (::mkdir(native(path).constData(), 0755) != 0)
        throw DocumentError::posix(errno, path);
    for (auto it = children.cbegin(); it != children.cend(); ++it)
        it->write(path + QLatin1Char('/') + it.key());
    flush(path, true);
}

} // namespace vt
