/*
 * Writes each piece at its own offset under one lock and records the first error, which then turns
 * away all later pieces.
 */
#include "platform/PiecedWrite.h"

#include <cerrno>
#include <fcntl.h>

namespace vt {

PiecedWrite::PiecedWrite(int fd, Write write)
    : m_fd(fd)
    , m_write(std::move(write))
{
}

bool PiecedWrite::put(quint64 at, const char* data, size_t left)
{
    constexpr off_t kStartEvery = off_t(8) << 20;
    std::lock_guard lock(m_lock);
    if (m_failure != 0)
        return false;
    off_t place = off_t(at);
    while (left > 0) {
        const ssize_t written = m_write(m_fd, data, left, place);
        if (written < 0 && errno == EINTR)
            continue;
        // A write that takes no bytes would repeat without end, so it counts as a failure; it sets
        // no errno, hence EIO.
        if (written <= 0) {
            m_failure = written < 0 ? errno : EIO;
            return false;
        }
        data += written;
        left -= size_t(written);
        place += off_t(written);
        m_unstarted += off_t(written);
    }
    // Bytes are counted across pieces: two of 5 MB reach 10 MB, which starts the disk once and
    // resets the count to 0.
    if (m_unstarted >= kStartEvery) {
        // Only a hint: the flush at the end is what makes the file safe.
        ::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        m_unstarted = 0;
    }
    return true;
}

int PiecedWrite::failure() const
{
    std::lock_guard lock(m_lock);
    return m_failure;
}

} // namespace vt
