/*
 * Parses a zip file held in memory and unpacks single entries from it. The constructor finds the
 * end record at the back of the data, follows it to the central directory and copies out what is
 * needed of each entry; extraction later goes from an entry to its local header and on to its
 * bytes. Offsets are held as 64-bit values, so sums of 32-bit fields cannot wrap before they are
 * compared with the data's length.
 */
#include "timezones/ZipArchive.h"

#include "timezones/ConvertError.h"

#include <zlib.h>

#include <algorithm>

namespace vt {

namespace {

using TimeZoneMapBuilder::ConvertError;

// Going through unsigned char keeps bytes of 0x80 and above from being sign-extended. The caller
// must have checked that four bytes exist at the offset. The bytes 50 4b 05 06 give 0x06054b50.
std::uint32_t le32(const QByteArray& d, std::int64_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(d.constData()) + at;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
        | std::uint32_t(p[3]) << 24;
}

std::uint16_t le16(const QByteArray& d, std::int64_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(d.constData()) + at;
    return std::uint16_t(p[0] | p[1] << 8);
}

constexpr std::uint32_t endSignature = 0x06054b50;
constexpr std::uint32_t directorySignature = 0x02014b50;
constexpr std::uint32_t localSignature = 0x04034b50;

} // namespace

ZipArchive::ZipArchive(const QByteArray& data)
    : m_data(data)
{
    const std::int64_t length = data.size();
    if (length < 22)
        throw ConvertError::zip(QStringLiteral("too short"));
    // The end record is 22 bytes plus a comment of at most 65535, hence 65557. With 100000 bytes
    // the scan runs from offset 99978 down to 34443; for data shorter than 65557 it stops at 0.
    const std::int64_t lowest = std::max<std::int64_t>(0, length - 65557);
    std::int64_t end = -1;
    for (std::int64_t at = length - 22; at >= lowest; --at) {
        if (le32(data, at) == endSignature) {
            end = at;
            break;
        }
    }
    if (end < 0)
        throw ConvertError::zip(QStringLiteral("not a zip file"));

    const std::uint16_t count = le16(data, end + 10);
    const std::uint32_t directorySize = le32(data, end + 12);
    const std::uint32_t directoryOffset = le32(data, end + 16);
    // Values of all one bits are zip64's sign that the real number is stored elsewhere. The
    // directory must also finish at or before the end record, which bounds the entry loop below.
    if (count < 1 || count > 9999 || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF
        || std::int64_t(directoryOffset) + std::int64_t(directorySize) > end)
        throw ConvertError::zip(QStringLiteral("its directory is damaged (or zip64)"));

    std::int64_t at = directoryOffset;
    m_entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        // The fixed 46 bytes must lie before the end record before any field is read; this also
        // stops a walk that the previous entry's lengths carried too far.
        if (at + 46 > end || le32(data, at) != directorySignature)
            throw ConvertError::zip(QStringLiteral("a directory entry is damaged"));
        const std::uint16_t flags = le16(data, at + 8);
        const std::uint16_t nameLength = le16(data, at + 28);
        const std::uint16_t extraLength = le16(data, at + 30);
        const std::uint16_t commentLength = le16(data, at + 32);
        if (at + 46 + nameLength > end)
            throw ConvertError::zip(QStringLiteral("a name is damaged"));
        if (flags & 1)
            throw ConvertError::zip(QStringLiteral("encrypted"));
        Entry entry;
        entry.name = QString::fromUtf8(data.constData() + at + 46, nameLength);
        entry.method = le16(data, at + 10);
        entry.compressedSize = le32(data, at + 20);
        entry.size = le32(data, at + 24);
        entry.localHeader = le32(data, at + 42);
        m_entries.push_back(entry);
        at += 46 + nameLength + extraLength + commentLength;
    }
}

QByteArray ZipArchive::extract(const Entry& entry) const
{
    const std::int64_t length = m_data.size();
    const std::int64_t local = entry.localHeader;
    if (local < 0 || local > length - 30 || le32(m_data, local) != localSignature)
        throw ConvertError::zip(entry.name + QStringLiteral(": damaged"));
    // The name and extra lengths are read again from the local header, because they may differ
    // from those in the directory. A header at 100 with a name of 8 and an extra field of 4 puts
    // the data at 142.
    const std::int64_t start = local + 30 + le16(m_data, local + 26) + le16(m_data, local + 28);
    if (entry.compressedSize < 0 || entry.size < 0 || entry.size > maxEntrySize || start > length
        || entry.compressedSize > length - start)
        throw ConvertError::zip(entry.name + QStringLiteral(": damaged or too large"));

    if (entry.method == 8) {
        // Grows the buffer only as far as the stream really fills it, so a
        // stated size far beyond what the bytes can inflate to allocates nothing.
        QByteArray out;
        z_stream stream {};
        // Negative window bits select raw deflate, since zip entries carry no zlib header or
        // trailer.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            throw ConvertError::zip(
                entry.name + QStringLiteral(": cannot be inflated (0 of %1 bytes)").arg(entry.size));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m_data.constData() + start));
        stream.avail_in = static_cast<uInt>(entry.compressedSize);
        std::int64_t written = 0;
        while (written < entry.size) {
            // Output grows by at most 16 MiB a round: an entry of 40 MiB takes steps of 16, 16 and
            // 8.
            const std::int64_t chunk = std::min<std::int64_t>(entry.size - written, std::int64_t(1) << 24);
            out.resize(qsizetype(written + chunk));
            stream.next_out = reinterpret_cast<Bytef*>(out.data() + written);
            stream.avail_out = static_cast<uInt>(chunk);
            const int status = inflate(&stream, Z_NO_FLUSH);
            // Counted before the status is looked at, because the call that reports the end of the
            // stream may also have delivered the last bytes.
            written += chunk - std::int64_t(stream.avail_out);
            // Room left in the output with no input remaining means that no further call can make
            // progress. The size comparison after the loop then decides whether the entry was
            // complete.
            if (status != Z_OK || (stream.avail_out != 0 && stream.avail_in == 0))
                break;
            if (stream.avail_out != 0 && status == Z_OK && chunk - std::int64_t(stream.avail_out) == 0)
                break;
        }
        inflateEnd(&stream);
        if (written != entry.size)
            throw ConvertError::zip(entry.name
                + QStringLiteral(": cannot be inflated (%1 of %2 bytes)").arg(written).arg(entry.size));
        out.resize(qsizetype(written));
        return out;
    }
    if (entry.method == 0) {
        if (entry.compressedSize != entry.size)
            throw ConvertError::zip(entry.name + QStringLiteral(": wrong size"));
        return m_data.mid(qsizetype(start), qsizetype(entry.size));
    }
    throw ConvertError::zip(
        entry.name + QStringLiteral(": compression method %1 is not supported").arg(entry.method));
}

} // namespace vt
