/*
 * Appends pieces to the current file with pwrite and returns arrays that point into its read-only
 * shared mapping. append() calls startFile() when no file is open or the piece does not fit, and
 * startFile() ends the previous file first.
 */
#include "library/SpillFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <utility>

namespace vt {

SpillFile::SpillFile(QString folder)
    : m_folder(std::move(folder))
{
}

SpillFile::~SpillFile()
{
    closeFile();
}

void SpillFile::closeFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    m_base = nullptr;
    m_capacity = 0;
    m_used = 0;
}

bool SpillFile::startFile(qint64 size)
{
    closeFile();
    const QString path = m_folder + QStringLiteral("/pictures-") + QString::number(m_files + 1);
    const int descriptor
        = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    // Counted as soon as the name exists, so a failed ftruncate or mmap below does not make the
    // next try collide under O_EXCL.
    ++m_files;
    // Sparse until written: the disk holds only what was put aside.
    if (::ftruncate(descriptor, off_t(size)) != 0) {
        ::close(descriptor);
        return false;
    }
    void* at = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, descriptor, 0);
    if (at == MAP_FAILED) {
        ::close(descriptor);
        return false;
    }
    // Set only once the mapping exists: after a failure the descriptor stays -1 and the next
    // append() tries a new file.
    m_descriptor = descriptor;
    m_base = static_cast<const char*>(at);
    m_capacity = size;
    m_used = 0;
    return true;
}

std::optional<QByteArray> SpillFile::append(const QByteArray& data)
{
    const qint64 size = data.size();
    if (size <= 0)
        return std::nullopt;
    // With 60 MiB used, a 5 MiB piece starts a new 64 MiB file; a 100 MiB piece gets one of
    // exactly 100 MiB.
    if (m_descriptor < 0 || m_used + size > m_capacity)
        if (!startFile(std::max(size, kFileSize)))
            return std::nullopt;
    qint64 written = 0;
    while (written < size) {
        const ssize_t n = ::pwrite(
            m_descriptor, data.constData() + written, size_t(size - written), off_t(m_used + written));
        if (n < 0 && errno == EINTR)
            continue;
        // A full disk: nothing is handed out, and the next piece starts past
        // what was half written.
        if (n <= 0) {
            m_used += written;
            return std::nullopt;
        }
        written += n;
    }
    // fromRawData copies nothing.
    const char* at = m_base + m_used;
    m_used += size;
    return QByteArray::fromRawData(at, size);
}

} // namespace vt
