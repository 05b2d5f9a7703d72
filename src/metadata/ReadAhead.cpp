/*
 * Answers byte ranges from one kept chunk that begins at m_start and is replaced whole when a
 * request does not fit in it.
 */
#include "metadata/ReadAhead.h"

#include "metadata/DetailsIO.h"
#include "platform/PositionedRead.h"

#include <unistd.h>

#include <cerrno>
#include <limits>

namespace vt {

ReadAhead::ReadAhead(int fileDescriptor)
    : m_handle(fileDescriptor)
{
}

ReadAhead::ReadAhead(QByteArray bytes)
    : m_kept(std::move(bytes))
{
}

std::optional<QByteArray> ReadAhead::bytes(std::uint64_t offset, qsizetype count)
{
    if (count < 0)
        return std::nullopt;
    const auto keptCount = std::uint64_t(m_kept.size());
    // Comparing count with what is left after the offset, not adding the two, keeps the unsigned
    // sum from wrapping. With 65536 bytes kept from 0, a request for 10 at 65530 finds 6 left and
    // refills from 65530.
    if (count > 0 && !m_kept.isEmpty() && offset >= m_start && offset - m_start <= keptCount
        && std::uint64_t(count) <= keptCount - (offset - m_start))
        return m_kept.mid(qsizetype(offset - m_start), count);

    // Without a descriptor m_start stays 0, so the offset indexes the bytes directly and a request
    // running over their end is cut short.
    if (m_handle < 0) {
        if (m_kept.isEmpty() || offset >= keptCount)
            return std::nullopt;
        return m_kept.mid(qsizetype(offset), qsizetype(std::min<std::uint64_t>(keptCount - offset, count)));
    }

    if (offset > std::uint64_t(std::numeric_limits<off_t>::max()))
        return std::nullopt; // the seek would fail
    const qsizetype wanted = std::max(count, chunkSize);
    QByteArray chunk(wanted, Qt::Uninitialized);
    bool failed = false;
    const qsizetype got = PositionedRead::fill(m_handle, chunk.data(), wanted, off_t(offset), &failed);
    if (failed || got == 0)
        return std::nullopt;
    chunk.truncate(got);
    if (DetailsIO::Box* box = DetailsIO::box())
        box->f.own += got;
    m_kept = std::move(chunk);
    m_start = offset;
    return m_kept.first(std::min(count, m_kept.size()));
}

} // namespace vt
