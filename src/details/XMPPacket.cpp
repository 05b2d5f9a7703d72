/*
 * Measures an embedded XMP packet from the lengths a file declares. A path is opened and wrapped
 * in a reader, the first eight bytes choose the JPEG, TIFF or PNG walk, and that walk gives the
 * size; a JPEG head in memory goes straight to the JPEG walk. The walks agree on their answers: 0
 * when the structure was followed to the point where it ends the search, none when it was cut
 * short, malformed or longer than the walk's limit.
 */
#include "details/XMPPacket.h"

#include "filestate/FileStateCheck.h"
#include "metadata/ReadAhead.h"
#include "platform/RegularFile.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace vt::XMPPacket {
namespace {

// The caller must have checked that two bytes exist at `at`. The bytes 2A 01 give 0x012A (298)
// when little, 0x2A01 when not.
quint32 u16(const QByteArray& b, qsizetype at, bool little)
{
    const auto x = quint32(quint8(b[at])), y = quint32(quint8(b[at + 1]));
    return little ? (y << 8 | x) : (x << 8 | y);
}

quint32 u32(const QByteArray& b, qsizetype at, bool little)
{
    const quint32 hi = u16(b, little ? at + 2 : at, little), lo = u16(b, little ? at : at + 2, little);
    return hi << 16 | lo;
}

// The walk starts at 2, behind the two start bytes, and steps from marker to marker until the
// packet, the image data or the end marker.
std::optional<qint64> jpeg(ReadAhead& in)
{
    std::uint64_t position = 2;
    for (int marker = 0; marker < jpegMarkerLimit; ++marker) {
        const auto head = in.bytes(position, 2);
        if (!head || head->size() < 2 || quint8(head->at(0)) != 0xFF)
            return std::nullopt;
        const quint8 code = quint8(head->at(1));
        if (code == 0xD9 || code == 0xDA)
            return 0;
        // A second 0xFF is a fill byte: moving on by one lets it serve as the start of the next
        // marker.
        if (code == 0xFF) {
            position += 1;
            continue;
        }
        // These markers stand alone without a length, so the two bytes after them must not be read
        // as one.
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {
            position += 2;
            continue;
        }
        const auto lengthBytes = in.bytes(position + 2, 2);
        if (!lengthBytes || lengthBytes->size() < 2)
            return std::nullopt;
        const qint64 length = u16(*lengthBytes, 0, false);
        if (length < 2)
            return std::nullopt;
        // The declared length counts its own two bytes but not the marker's. A length of 2031
        // leaves a payload of 2029, and without the 29 identifier bytes a packet of 2000.
        const qint64 payload = length - 2;
        if (code == 0xE1 && payload >= jpegIdentifier().size()) {
            const auto id = in.bytes(position + 4, jpegIdentifier().size());
            if (id && *id == jpegIdentifier())
                return payload - jpegIdentifier().size();
        }
        position += std::uint64_t(length) + 2;
    }
    return std::nullopt;
}

std::optional<qint64> tiff(ReadAhead& in, const QByteArray& head, bool little)
{
    const std::uint64_t directory = u32(head, 4, little);
    const auto countBytes = in.bytes(directory, 2);
    if (!countBytes || countBytes->size() < 2)
        return std::nullopt;
    const int count = int(u16(*countBytes, 0, little));
    if (count < 1 || count > tiffEntryLimit)
        return std::nullopt;
    const auto entries = in.bytes(directory + 2, qsizetype(count) * 12);
    if (!entries || entries->size() < qsizetype(count) * 12)
        return std::nullopt;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = qsizetype(i) * 12;
        if (u16(*entries, at, little) != 700)
            continue;
        // Types 1 and 7 take one byte per value, so the entry's value count is the packet's size
        // in bytes; with another type it would not be.
        const quint32 type = u16(*entries, at + 2, little);
        if (type != 1 && type != 7)
            return std::nullopt;
        return qint64(u32(*entries, at + 4, little));
    }
    return 0;
}

// The language tag and the translated keyword must both end within this many bytes of the chunk;
// otherwise no size is given.
constexpr qint64 pngLeadLimit = 65536;

std::optional<qint64> png(ReadAhead& in)
{
    static const QByteArray keyword("XML:com.adobe.xmp");
    std::uint64_t position = 8;
    for (int chunk = 0; chunk < pngChunkLimit; ++chunk) {
        const auto head = in.bytes(position, 8);
        if (!head || head->size() < 8)
            return std::nullopt;
        const qint64 length = u32(*head, 0, false);
        const QByteArray type = head->mid(4, 4);
        if (type == "IEND" || type == "IDAT")
            return 0;
        if (type == "iTXt" && length > 18) {
            // Only the text's lead is held; the last byte shows the chunk is whole.
            const qsizetype lead = qsizetype(std::min<qint64>(length, pngLeadLimit));
            const auto data = in.bytes(position + 8, lead);
            const auto last = in.bytes(position + 8 + std::uint64_t(length) - 1, 1);
            if (data && data->size() == lead && last && last->size() == 1 && data->startsWith(keyword)
                && data->at(17) == '\0') {
                if (length < 20 || data->at(18) != '\0')
                    return std::nullopt;
                const qsizetype languageEnd = data->indexOf('\0', 20);
                if (languageEnd < 0)
                    return std::nullopt;
                const qsizetype translatedEnd = data->indexOf('\0', languageEnd + 1);
                if (translatedEnd < 0)
                    return std::nullopt;
                // The 17 keyword bytes are followed by five fixed ones: the keyword's zero, the
                // compression flag and method, and the zeros that end the language and the
                // translated keyword. With both of those empty, the zeros lie at 20 and 21, and a
                // chunk of 1022 bytes holds a packet of 1000.
                const qint64 language = languageEnd - 20;
                const qint64 translated = translatedEnd - languageEnd - 1;
                return length - 17 - 5 - language - translated;
            }
        }
        // Twelve more than the data: four bytes each for length, type and checksum.
        position += std::uint64_t(length) + 12;
    }
    return std::nullopt;
}

} // namespace

const QByteArray& jpegIdentifier()
{
    // The explicit length keeps the zero byte; built from the bare literal, the array would stop
    // before it and hold 28 bytes.
    static const QByteArray id("http://ns.adobe.com/xap/1.0/\0", 29);
    return id;
}

std::optional<qint64> byteCount(ReadAhead& reader)
{
    const auto head = reader.bytes(0, 8);
    if (!head || head->size() < 8)
        return std::nullopt;
    if (quint8(head->at(0)) == 0xFF && quint8(head->at(1)) == 0xD8)
        return jpeg(reader);
    if (head->startsWith(QByteArray("II*\0", 4)))
        return tiff(reader, *head, true);
    if (head->startsWith(QByteArray("MM\0*", 4)))
        return tiff(reader, *head, false);
    if (*head == QByteArray("\x89PNG\r\n\x1a\n", 8))
        return png(reader);
    return std::nullopt;
}

// The size comes from the segment's declared length, so the head needs to reach only through the
// identifier, not to the packet's end.
std::optional<qint64> byteCountOfJPEGHead(const QByteArray& jpegHead)
{
    if (jpegHead.size() <= 7 || quint8(jpegHead[0]) != 0xFF || quint8(jpegHead[1]) != 0xD8)
        return std::nullopt;
    ReadAhead reader(jpegHead);
    return jpeg(reader);
}

std::optional<qint64> byteCount(const QString& filePath)
{
    if (FileStateCheck::refusesOpen(filePath))
        return std::nullopt;
    const RegularFile file = RegularFile::open(filePath);
    if (!file)
        return std::nullopt;
    ReadAhead reader(file.descriptor());
    return byteCount(reader);
}

} // namespace vt::XMPPacket
