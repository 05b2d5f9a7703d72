#pragma once

#include <QtGlobal>

#include <functional>
#include <mutex>
#include <sys/types.h>

namespace vt {

// Puts the pieces of a file, handed out from several threads in no set order,
// at their places in a file open for writing, one write at a time. The disk
// starts on what is written every 8 MB, so that little is left for the flush
// at the end; the first failed write stops every later piece.
class PiecedWrite {
public:
    // pwrite(2), or a stand-in for it: -1 with errno set on failure.
    using Write = std::function<ssize_t(int fd, const void* data, size_t size, off_t at)>;

    PiecedWrite(int fd, Write write);

    // False once a write has failed. Any thread.
    bool put(quint64 at, const char* data, size_t size);
    // The errno of the failed write; 0 when none failed.
    int failure() const;

private:
    const int m_fd;
    const Write m_write;
    mutable std::mutex m_lock;
    int m_failure = 0;
    off_t m_unstarted = 0;
};

} // namespace vt
