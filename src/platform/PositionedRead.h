#pragma once

#include <QtGlobal>

#include <sys/types.h>

namespace vt {

// Reads at a position without moving the descriptor's own, so that several
// readers share one descriptor.
namespace PositionedRead {

// Reads `size` bytes from `offset` into `into`, fewer at the end of the file;
// the count read. An interrupted read is tried again; on another error the
// reading stops and `failed` (when given) is set.
qsizetype fill(int fd, char* into, qsizetype size, off_t offset, bool* failed = nullptr);

} // namespace PositionedRead
} // namespace vt
