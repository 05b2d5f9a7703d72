/*
 * Finds the EXIF offset-time texts of a raw photo without decoding the image. read() picks a
 * container by the first 16 bytes, and the JPEG and CR3 paths lead to a TIFF header inside, so
 * tiff() and then offsets() do the final work for all of them. File access goes through Bytes,
 * which checks ranges and keeps the pages it has read. Wherever a structure is damaged or a read
 * fails, the answer is empty or holds just the tags that could be read.
 */
#include "capture/RawExifOffsets.h"

#include "platform/PositionedRead.h"
#include "platform/RegularFile.h"
#include "platform/TextTrim.h"

#include <QFile>
#include <QStringDecoder>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace vt::RawExifOffsets {
namespace {

const QByteArray kCR3Identifier = QByteArray::fromHex("85c0b687820f11e08111f4ce462b6a48");

// a + b, or none when it does not fit.
std::optional<std::uint64_t> plus(std::uint64_t a, std::uint64_t b)
{
    // Tested by subtraction, because the sum itself would wrap around.
    if (b > std::numeric_limits<std::uint64_t>::max() - a)
        return std::nullopt;
    return a + b;
}

// Positions are absolute in the file: body is the first byte after the header, and end is one past
// the last byte.
struct BoxHead {
    QByteArray type;
    std::uint64_t start = 0;
    std::uint64_t body = 0;
    std::uint64_t end = 0;
};

// One box header at `at`, which must lie within `limit`; none when it is
// malformed, smaller than its header or runs past the limit.
std::optional<BoxHead> boxAt(Bytes& bytes, std::uint64_t at, std::uint64_t limit)
{
    const auto size = bytes.u32(at, true);
    const auto type = bytes.read(at + 4, 4);
    if (!size || !type)
        return std::nullopt;
    std::uint64_t length = *size;
    std::uint64_t header = 8;
    // Size 1 puts a 64-bit length after the type, read as two halves, with the body 16 bytes in.
    // Size 0 runs to the limit.
    if (*size == 1) {
        const auto high = bytes.u32(at + 8, true);
        const auto low = bytes.u32(at + 12, true);
        if (!high || !low)
            return std::nullopt;
        length = (std::uint64_t(*high) << 32) | *low;
        header = 16;
    } else if (*size == 0) {
        length = limit - at;
    }
    // Compared with the room left, so that at + length below cannot wrap. A length of at least the
    // header also makes every walk advance.
    if (length < header || length > limit - at)
        return std::nullopt;
    return BoxHead { *type, at, at + header, at + length };
}

// The CMT2 sub-box of a CR3 metadata box, read as a TIFF header with the EXIF directory first.
std::optional<Offsets> cr3Metadata(Bytes& bytes, const BoxHead& uuid)
{
    // Skips the 16-byte identifier that cr3() has already matched.
    std::uint64_t at = uuid.body + 16;
    for (int n = 0; n < 256 && at < uuid.end && uuid.end - at >= 8; ++n) {
        const auto sub = boxAt(bytes, at, uuid.end);
        if (!sub)
            return std::nullopt;
        // Whatever this sub-box yields is final, even if empty. Absence is returned only when
        // there is no such sub-box, and cr3() then tries the next "uuid" box.
        if (sub->type == "CMT2")
            return tiff(bytes, sub->body, true);
        at = sub->end;
    }
    return std::nullopt;
}

} // namespace

const QList<Tag>& tags()
{
    static const QList<Tag> list = { { 0x9010, QStringLiteral("EXIF:OffsetTime") },
        { 0x9011, QStringLiteral("EXIF:OffsetTimeOriginal") },
        { 0x9012, QStringLiteral("EXIF:OffsetTimeDigitized") } };
    return list;
}

Bytes::Bytes(int fileDescriptor)
    : m_handle(fileDescriptor)
{
    const off_t end = ::lseek(fileDescriptor, 0, SEEK_END);
    // If the size cannot be found it counts as 0, and every read of one byte or more then fails.
    m_size = end < 0 ? 0 : std::uint64_t(end);
}

// Gives exactly count bytes or none, never a shorter piece, so callers can index the result
// without checking its length.
std::optional<QByteArray> Bytes::read(std::uint64_t offset, qint64 count)
{
    if (count < 0)
        return std::nullopt;
    const auto end = plus(offset, std::uint64_t(count));
    if (!end || *end > m_size)
        return std::nullopt;
    // Once pageLimit pages are held, all further reads fail, even from a held page. This bounds
    // the work a damaged file can cause.
    if (m_pieces.size() >= pageLimit)
        return std::nullopt;
    QByteArray result;
    if (count == 0)
        return result;
    result.reserve(qsizetype(count));
    std::uint64_t at = offset;
    while (std::uint64_t(result.size()) < std::uint64_t(count)) {
        // Rounds down to the start of the page, which needs pageSize to be a power of two. With
        // pages of 4096 bytes, for example, offset 5000 is byte 904 of the page at 4096.
        const std::uint64_t page = at & ~(pageSize - 1);
        auto held = m_pieces.find(page);
        if (held == m_pieces.end()) {
            if (page > std::uint64_t(std::numeric_limits<off_t>::max()))
                return std::nullopt;
            QByteArray piece(qsizetype(pageSize), Qt::Uninitialized);
            bool failed = false;
            const qsizetype got
                = PositionedRead::fill(m_handle, piece.data(), piece.size(), off_t(page), &failed);
            if (failed)
                return std::nullopt;
            // The last page of a file is usually short, and only the bytes really read may be
            // served.
            piece.truncate(got);
            held = m_pieces.emplace(page, std::move(piece)).first;
        }
        const QByteArray& piece = held->second;
        const std::uint64_t within = at - page;
        // The page ended before the wanted byte. Stopping here also guarantees that each round
        // takes at least one byte.
        if (within >= std::uint64_t(piece.size()))
            return std::nullopt;
        const std::uint64_t wanted = std::uint64_t(count) - std::uint64_t(result.size());
        const std::uint64_t take = std::min<std::uint64_t>(wanted, std::uint64_t(piece.size()) - within);
        result.append(piece.constData() + within, qsizetype(take));
        at += take;
    }
    return result;
}

std::optional<std::uint32_t> Bytes::u32(std::uint64_t offset, bool big)
{
    const auto b = read(offset, 4);
    if (!b)
        return std::nullopt;
    const auto at = [&](int i) { return std::uint32_t(std::uint8_t(b->at(i))); };
    // The bytes 00 00 01 00 are 256 in big-endian order and 65536 in little-endian order.
    return big ? (at(0) << 24 | at(1) << 16 | at(2) << 8 | at(3))
               : (at(3) << 24 | at(2) << 16 | at(1) << 8 | at(0));
}

std::optional<std::uint16_t> Bytes::u16(std::uint64_t offset, bool big)
{
    const auto b = read(offset, 2);
    if (!b)
        return std::nullopt;
    const auto hi = std::uint8_t(b->at(big ? 0 : 1));
    const auto lo = std::uint8_t(b->at(big ? 1 : 0));
    return std::uint16_t(hi << 8 | lo);
}

Offsets read(const QString& filePath)
{
    const RegularFile file = RegularFile::open(filePath);
    if (!file)
        return {};
    Bytes bytes(file.descriptor());
    return read(bytes);
}

Offsets read(Bytes& bytes)
{
    const auto head = bytes.read(0, 16);
    if (!head || head->size() != 16)
        return {};
    if (head->startsWith("FUJIFILMCCD-RAW")) {
        // In this format, a big-endian pointer at byte 84 leads to an embedded JPEG that carries
        // the EXIF data.
        const auto jpegAt = bytes.u32(84, true);
        return jpegAt ? jpeg(bytes, *jpegAt) : Offsets();
    }
    if (head->mid(4, 4) == "ftyp")
        return cr3(bytes);
    if (std::uint8_t(head->at(0)) == 0xFF)
        return std::uint8_t(head->at(1)) == 0xD8 ? jpeg(bytes, 0) : tiff(bytes, 0, false);
    // Whatever was not recognised above must start with "II" or "MM", or tiff() returns nothing.
    return tiff(bytes, 0, false);
}

Offsets tiff(Bytes& bytes, std::uint64_t base, bool exifFirst)
{
    const auto order = bytes.read(base, 2);
    // Only the byte-order mark is checked, not the number after it, so TIFF-like files with
    // another number are read as well.
    if (!order || (*order != "II" && *order != "MM"))
        return {};
    const bool big = *order == "MM";
    const auto first = plus(base, 4);
    const auto ifd = first ? bytes.u32(*first, big) : std::nullopt;
    if (!ifd)
        return {};
    // In a CMT2 box the first directory is already the EXIF one, so there is no pointer to follow.
    if (exifFirst)
        return offsets(bytes, base, *ifd, big);

    const auto directory = plus(base, *ifd);
    const auto count = directory ? bytes.u16(*directory, big) : std::nullopt;
    if (!count || *count < 1 || *count > 999)
        return {};
    for (std::uint16_t i = 0; i < *count; ++i) {
        // A directory is a 2-byte count followed by 12-byte entries: tag at 0, type at 2, count at
        // 4, value at 8. With the directory at 8, entry 2 starts at 8 + 2 + 24 = 34.
        const std::uint64_t entry = *directory + 2 + 12 * std::uint64_t(i);
        const auto tag = bytes.u16(entry, big);
        if (!tag)
            return {};
        // Tag 0x8769 points to the EXIF directory, counted from base like every offset in a TIFF
        // structure.
        if (*tag == 0x8769) {
            const auto exif = bytes.u32(entry + 8, big);
            return exif ? offsets(bytes, base, *exif, big) : Offsets();
        }
    }
    return {};
}

Offsets jpeg(Bytes& bytes, std::uint64_t at)
{
    const auto start = bytes.read(at, 2);
    if (!start || std::uint8_t(start->at(0)) != 0xFF || std::uint8_t(start->at(1)) != 0xD8)
        return {};
    std::uint64_t segment = at + 2;
    for (int n = 0; n < 64; ++n) {
        const auto head = bytes.read(segment, 2);
        const auto length = bytes.u16(segment + 2, true);
        if (!head || !length || std::uint8_t(head->at(0)) != 0xFF)
            return {};
        const auto marker = std::uint8_t(head->at(1));
        if (marker == 0xE1) {
            const auto signature = bytes.read(segment + 4, 6);
            // The TIFF header follows the marker (2), the length (2) and the signature (6). An
            // 0xE1 segment with another signature is passed over like any other.
            if (signature && *signature == QByteArray("Exif\0\0", 6))
                return tiff(bytes, segment + 10, false);
        }
        // Metadata segments come before the scan data (0xDA) and the end of the image (0xD9). A
        // length under 2 is invalid, since it counts its own two bytes.
        if (marker == 0xD9 || marker == 0xDA || *length < 2)
            return {};
        // The length leaves out the marker: a segment at 2 with length 16 is followed by one at
        // 20.
        segment += 2 + *length;
    }
    return {};
}

Offsets cr3(Bytes& bytes)
{
    const std::uint64_t size = bytes.size();
    std::optional<BoxHead> moov;
    std::uint64_t at = 0;
    for (int n = 0; n < 256 && at < size && size - at >= 8; ++n) {
        const auto box = boxAt(bytes, at, size);
        if (!box)
            return {};
        if (box->type == "moov") {
            moov = box;
            break;
        }
        at = box->end;
    }
    if (!moov)
        return {};

    at = moov->body;
    for (int n = 0; n < 256 && at < moov->end; ++n) {
        // 24 bytes are an 8-byte header and the 16-byte identifier. Less room, or a smaller child,
        // ends the search.
        if (moov->end - at < 24)
            return {};
        const auto child = boxAt(bytes, at, moov->end);
        if (!child || child->end - child->start < 24)
            return {};
        if (child->type == "uuid" && bytes.read(child->body, 16) == kCR3Identifier) {
            if (const auto found = cr3Metadata(bytes, *child))
                return *found;
        }
        at = child->end;
    }
    return {};
}

Offsets offsets(Bytes& bytes, std::uint64_t base, std::uint64_t ifd, bool big)
{
    Offsets result;
    const auto directory = plus(base, ifd);
    const auto count = directory ? bytes.u16(*directory, big) : std::nullopt;
    if (!count || *count < 1 || *count > 999)
        return result;
    for (std::uint16_t i = 0; i < *count; ++i) {
        const std::uint64_t entry = *directory + 2 + 12 * std::uint64_t(i);
        const auto tag = bytes.u16(entry, big);
        if (!tag)
            continue;
        const auto known
            = std::find_if(tags().cbegin(), tags().cend(), [&](const Tag& t) { return t.tag == *tag; });
        if (known == tags().cend())
            continue;
        const auto type = bytes.u16(entry + 2, big);
        const auto valueCount = bytes.u32(entry + 4, big);
        // Type 2 is ASCII text, and its count includes the closing NUL. An unsuitable entry is
        // skipped on its own, so the other tags can still be found.
        if (!type || *type != 2 || !valueCount || *valueCount < 1 || *valueCount > 63)
            continue;
        std::optional<std::uint64_t> at = entry + 8;
        // Values of up to four bytes sit in the entry itself; longer ones are reached by an offset
        // from base. "+09:00" with its NUL takes 7 bytes and so is stored elsewhere.
        if (*valueCount > 4) {
            const auto pointer = bytes.u32(entry + 8, big);
            at = pointer ? plus(base, *pointer) : std::nullopt;
        }
        const auto value = at ? bytes.read(*at, *valueCount) : std::nullopt;
        if (!value)
            continue;
        // Text ends at the first NUL, or at the full count if there is none. Blank text is left
        // out, so a key in the result always has a value.
        const qsizetype zero = value->indexOf('\0');
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = TextTrim::whitespace(decoder.decode(zero < 0 ? *value : value->left(zero)));
        if (!text.isEmpty())
            result.insert(known->key, text);
    }
    return result;
}

} // namespace vt::RawExifOffsets
