#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace vt {

// Buffered reads near the start of a media file for the header parsers: answers
// from one kept chunk and goes back to the file only when a request falls outside
// it. One instance per parse and thread; it never closes the descriptor.
class ReadAhead {
public:
    static constexpr qsizetype chunkSize = 65536;

    // Over a file open for reading (the caller keeps and closes the descriptor).
    explicit ReadAhead(int fileDescriptor);
    // Over bytes already in memory.
    explicit ReadAhead(QByteArray bytes);

    // Up to `count` bytes starting at `offset`; shorter at the end of the data,
    // none when nothing could be read. A refill reads max(count, chunkSize) bytes
    // at `offset` and replaces the kept chunk.
    std::optional<QByteArray> bytes(std::uint64_t offset, qsizetype count);

private:
    int m_handle = -1;
    std::uint64_t m_start = 0;
    QByteArray m_kept;
};

} // namespace vt
