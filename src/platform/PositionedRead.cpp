#include "platform/PositionedRead.h"

#include <cerrno>
#include <unistd.h>

namespace vt::PositionedRead {

qsizetype fill(int fd, char* into, qsizetype size, off_t offset, bool* failed)
{
    if (failed)
        *failed = false;
    qsizetype got = 0;
    while (got < size) {
        const ssize_t r = ::pread(fd, into + got, size_t(size - got), off_t(offset + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            if (failed)
                *failed = true;
            break;
        }
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

} // namespace vt::PositionedRead
