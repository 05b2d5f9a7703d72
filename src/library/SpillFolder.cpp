/*
 * Writes each piece to a new file named by a running number, and returns its path only after every
 * byte was written and the close succeeded. A failure after the file was created removes it again.
 */
#include "library/SpillFolder.h"

#include "platform/FilePackage.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace vt {

SpillFolder::SpillFolder(QString folder)
    : m_folder(std::move(folder))
{
}

std::optional<QString> SpillFolder::put(const QByteArray& data)
{
    if (data.isEmpty())
        return std::nullopt;
    const QString path = m_folder + QLatin1Char('/') + QString::number(m_files + 1);
    const QByteArray native = QFile::encodeName(path);
    // Readable as a package's pictures are, should a save link it there; the
    // folder itself is the user's alone.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return std::nullopt;
    // Raised before writing, so a piece that fails uses up its number: if file 3 fails, the next
    // is 4.
    ++m_files;
    const char* at = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            ::unlink(native.constData());
            return std::nullopt;
        }
        // A write may take only part of the bytes; the loop goes on from there.
        at += n;
        left -= n;
        m_bytesWritten += n;
    }
    // Closing can still report a write error.
    if (::close(fd) != 0) {
        ::unlink(native.constData());
        return std::nullopt;
    }
    return path;
}

std::optional<QByteArray> SpillFolder::read(const QString& path)
{
    return FilePackage::readFile(path, qint64(1) << 30);
}

} // namespace vt
