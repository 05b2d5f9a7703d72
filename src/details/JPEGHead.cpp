/*
 * Walks the marker segments at the start of a JPEG file in two separate ways. read() gathers the
 * bytes through the first scan header and closes them with an end marker, giving a small JPEG
 * without picture data from which properties can be read. layout() instead hops from segment to
 * segment through a ReadAhead and hands Exif, MPF and XMP payloads to their parsers, which fill
 * one Layout. Offsets inside those payloads are relative to a TIFF header, so the parsers are also
 * told where that header lies in the file. A broken segment makes read() give nothing, while
 * layout() keeps what it has found so far.
 */
#include "details/JPEGHead.h"

#include "metadata/DetailsIO.h"
#include "metadata/ReadAhead.h"
#include "platform/PositionedRead.h"
#include "platform/RegularFile.h"
#include "platform/TextTrim.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vt::JPEGHead {
namespace {

// The bytes read so far, grown by sequential reads within the limits.
class Buffer {
public:
    // Borrows the descriptor: it is not closed here and has to stay open while the buffer is in
    // use.
    explicit Buffer(int handle)
        : m_handle(handle)
    {
    }

    // Makes sure the first `count` bytes are held; `count` is a total from the file's start, not
    // an amount to add. False means the end of the file, a read that gave nothing, or a limit
    // reached. Bytes gathered up to then stay in the buffer.
    bool have(qsizetype count)
    {
        if (m_bytes.size() >= count)
            return true;
        if (count > bufferLimit)
            return false;
        // `m_reads` is never reset, so the limit covers the whole walk and not one call. A short
        // read goes round again for the rest.
        while (m_reads < readLimit) {
            ++m_reads;
            // Reads at least `readSize`, so that many small requests are met by one read.
            const qsizetype wanted = std::max(readSize, count - m_bytes.size());
            const qsizetype start = m_bytes.size();
            m_bytes.resize(start + wanted);
            // What was read before an error still counts.
            const qsizetype got
                = PositionedRead::fill(m_handle, m_bytes.data() + start, wanted, off_t(start));
            m_bytes.resize(start + got);
            if (got == 0)
                return false;
            if (m_bytes.size() >= count)
                return true;
        }
        return false;
    }

    // Valid only for an index that a successful have() covers.
    quint8 at(qsizetype i) const { return quint8(m_bytes.at(i)); }
    const QByteArray& bytes() const { return m_bytes; }

private:
    int m_handle;
    int m_reads = 0;
    QByteArray m_bytes;
};

// Returns the head only if a scan header is reached; a file that ends earlier, or has something
// other than a marker where one is due, gives nothing.
std::optional<QByteArray> walk(Buffer& in)
{
    if (!in.have(2) || in.at(0) != 0xFF || in.at(1) != 0xD8)
        return std::nullopt;
    qsizetype position = 2;
    for (int turn = 0; turn < markerLimit; ++turn) {
        if (!in.have(position + 2) || in.at(position) != 0xFF)
            return std::nullopt;
        const quint8 code = in.at(position + 1);
        // These markers stand alone, with no length after them; reading one would take the next
        // marker for a length.
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD8)) {
            position += 2;
            continue;
        }
        // A fill byte: step by one only, since the second FF may itself begin the marker.
        if (code == 0xFF) {
            position += 1;
            continue;
        }
        if (code == 0xD9)
            return std::nullopt;
        if (!in.have(position + 4))
            return std::nullopt;
        // The length is big-endian and counts its own two bytes but not the marker. A segment at 2
        // with length 16 therefore ends at 20, and a length below 2 cannot be valid.
        const int length = (in.at(position + 2) << 8) | in.at(position + 3);
        if (length < 2)
            return std::nullopt;
        const qsizetype end = position + 2 + length;
        if (!in.have(end))
            return std::nullopt;
        // The buffer usually holds more than the head, so it is cut right after the scan header.
        // The added end marker closes the JPEG without its scan data.
        if (code == 0xDA)
            return in.bytes().first(end) + QByteArray("\xFF\xD9", 2);
        position = end;
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> read(int fileDescriptor)
{
    Buffer in(fileDescriptor);
    std::optional<QByteArray> head = walk(in);
    // Counted even when the walk fails, because the bytes were read all the same.
    if (DetailsIO::Box* box = DetailsIO::box())
        box->f.own += in.bytes().size();
    return head;
}

std::optional<QByteArray> read(const QString& filePath)
{
    const RegularFile file = RegularFile::open(filePath);
    if (!file)
        return std::nullopt;
    return read(file.descriptor());
}

} // namespace vt::JPEGHead

// ---- The layout of the head, for the stored previews of a photo

namespace vt::JPEGHead {

namespace {

// A TIFF structure in memory; offsets are relative to its byte-order mark.
class TIFF {
public:
    struct Entry {
        int type = 0;
        std::uint32_t count = 0;
        // Position of the entry's four-byte field, not its content: the field holds either the
        // value or the offset of it.
        qint64 field = 0;
    };
    struct Directory {
        QHash<int, Entry> tags;
        qint64 next = 0;
    };

    TIFF(const QByteArray& bytes, bool bigEndian)
        : m_bytes(bytes)
        , m_big(bigEndian)
    {
    }

    // The bytes 01 12 give 0x0112 in big-endian order and 0x1201 in little-endian order. A
    // position outside the block gives nothing, so offsets taken from the file can be passed in
    // unchecked.
    std::optional<std::uint32_t> u16(qint64 p) const
    {
        if (p < 0 || p + 2 > m_bytes.size())
            return std::nullopt;
        const auto b0 = quint8(m_bytes[p]), b1 = quint8(m_bytes[p + 1]);
        return m_big ? std::uint32_t(b0 << 8 | b1) : std::uint32_t(b1 << 8 | b0);
    }
    std::optional<std::uint32_t> u32(qint64 p) const
    {
        if (p < 0 || p + 4 > m_bytes.size())
            return std::nullopt;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            // Takes the most significant byte first in either order, so the shift below is the
            // same for both.
            const std::uint32_t b = quint8(m_bytes[p + (m_big ? i : 3 - i)]);
            v = (v << 8) | b;
        }
        return v;
    }
    // The first directory, whose offset follows the byte-order mark and 42.
    std::optional<Directory> first() const
    {
        const auto at = u32(4);
        if (!at)
            return std::nullopt;
        return entries(qint64(*at));
    }
    // Reads a directory: a two-byte count, entries of 12 bytes (tag, type, count, field) and the
    // offset of the next directory. With the directory at 8, the second entry starts at 22 and its
    // field at 30. One entry outside the block rejects the whole directory. A repeated tag keeps
    // its last entry.
    std::optional<Directory> entries(qint64 p) const
    {
        const auto count = u16(p);
        if (!count || *count > 999)
            return std::nullopt;
        Directory d;
        for (std::uint32_t i = 0; i < *count; ++i) {
            const qint64 at = p + 2 + 12 * qint64(i);
            const auto tag = u16(at), type = u16(at + 2);
            const auto n = u32(at + 4);
            if (!tag || !type || !n || at + 12 > m_bytes.size())
                return std::nullopt;
            d.tags.insert(int(*tag), Entry { int(*type), *n, at + 8 });
        }
        // A missing link to a next directory counts as 0, which means there is none.
        d.next = u32(p + 2 + 12 * qint64(*count)).value_or(0);
        return d;
    }
    std::optional<std::uint32_t> number(const Entry& e) const
    {
        if (e.type == 4)
            return u32(e.field);
        // A short fills the first two bytes of the field. Read as four bytes, a big-endian 6 would
        // come out as 0x00060000.
        if (e.type == 3)
            return u16(e.field);
        return std::nullopt;
    }
    std::optional<QString> ascii(const Entry& e) const
    {
        if (e.type != 2 || e.count < 1 || e.count > 4095)
            return std::nullopt;
        qint64 start = e.field;
        // Up to four bytes, the closing NUL included, sit in the field itself; longer texts are
        // stored elsewhere and the field holds their offset.
        if (e.count > 4) {
            const auto at = u32(e.field);
            if (!at)
                return std::nullopt;
            start = qint64(*at);
        }
        if (start < 0 || start + qint64(e.count) > m_bytes.size())
            return std::nullopt;
        QByteArray text = m_bytes.mid(start, e.count);
        // The count normally includes the NUL, so the text is cut at the first one. A text of
        // nothing but blanks counts as missing.
        if (const qsizetype nul = text.indexOf('\0'); nul >= 0)
            text.truncate(nul);
        const QString value = TextTrim::spacesAndTabs(QString::fromUtf8(text));
        if (value.isEmpty())
            return std::nullopt;
        return value;
    }
    std::optional<QString> text(const Directory& d, int tag) const
    {
        const auto it = d.tags.constFind(tag);
        return it == d.tags.constEnd() ? std::nullopt : ascii(*it);
    }
    std::optional<std::uint32_t> number(const Directory& d, int tag) const
    {
        const auto it = d.tags.constFind(tag);
        return it == d.tags.constEnd() ? std::nullopt : number(*it);
    }

private:
    // A reference, not a copy: the block has to outlive this object, as the parsers' own parameter
    // does.
    const QByteArray& m_bytes;
    bool m_big;
};

std::optional<TIFF> tiffOf(const QByteArray& block)
{
    // Eight bytes are the least that hold the byte-order mark, the number 42 and the first
    // directory's offset.
    if (block.size() < 8)
        return std::nullopt;
    if (block.startsWith("MM"))
        return TIFF(block, true);
    if (block.startsWith("II"))
        return TIFF(block, false);
    return std::nullopt;
}

const QByteArray& xmpSignature()
{
    // The length is given because the closing NUL belongs to the signature: 28 characters and the
    // NUL make 29.
    static const QByteArray s("http://ns.adobe.com/xap/1.0/\0", 29);
    return s;
}

} // namespace

// Compares picture size, orientation and where the previews lie, with the MPF offsets in order.
// Tags, preview lengths and the thumbnail's own orientation do not count, so layouts that differ
// only in those are equal.
bool Layout::operator==(const Layout& other) const
{
    auto offsets = [](const Layout& l) {
        QList<std::uint64_t> o;
        for (const MPFPreview& p : l.mpfPreviews)
            o.append(p.offset);
        return o;
    };
    const bool thumbsEqual = exifThumb.has_value() == other.exifThumb.has_value()
        && (!exifThumb || exifThumb->offset == other.exifThumb->offset);
    return width == other.width && height == other.height && orientation == other.orientation && thumbsEqual
        && offsets(*this) == offsets(other);
}

// `tiffAt` is the file position of the byte-order mark. For an Exif segment at 2 it is 12, so a
// thumbnail offset of 500 becomes 512 in the file. Each early return keeps what was already
// stored.
void parseExif(const QByteArray& block, std::uint64_t tiffAt, Layout& into)
{
    const std::optional<TIFF> tiff = tiffOf(block);
    if (!tiff)
        return;
    const auto ifd0 = tiff->first();
    if (!ifd0)
        return;
    // A value outside 1 to 8 is ignored and leaves both fields as they were.
    if (const auto o = tiff->number(*ifd0, 0x0112); o && *o >= 1 && *o <= 8) {
        into.orientation = int(*o);
        into.orientationTagged = true;
    }
    // Assigned even when the tag is missing, so a later Exif block replaces these texts of an
    // earlier one.
    into.tags.make = tiff->text(*ifd0, 0x010F);
    into.tags.model = tiff->text(*ifd0, 0x0110);
    into.tags.software = tiff->text(*ifd0, 0x0131);
    into.tags.modifyDate = tiff->text(*ifd0, 0x0132);
    // The original date is not in the first directory but in the Exif directory that this tag
    // points to.
    if (const auto exif = tiff->number(*ifd0, 0x8769))
        if (const auto dir = tiff->entries(qint64(*exif)))
            into.tags.dateTimeOriginal = tiff->text(*dir, 0x9003);
    // The thumbnail is described by the second directory, and only an offset together with a
    // length makes it usable.
    if (ifd0->next <= 0)
        return;
    const auto ifd1 = tiff->entries(ifd0->next);
    if (!ifd1)
        return;
    const auto offset = tiff->number(*ifd1, 0x0201);
    const auto length = tiff->number(*ifd1, 0x0202);
    if (!offset || !length)
        return;
    std::optional<int> orientation;
    if (const auto o = tiff->number(*ifd1, 0x0112); o && *o >= 1 && *o <= 8)
        orientation = int(*o);
    into.exifThumb = ExifThumb { tiffAt + *offset, qint64(*length), orientation };
}

// `headerAt` is the file position of the MPF byte-order mark, from which the listed offsets count.
// For a segment at 1000 it is 1008, so an offset of 50000 becomes 51008.
void parseMPF(const QByteArray& block, std::uint64_t headerAt, Layout& into)
{
    const std::optional<TIFF> tiff = tiffOf(block);
    if (!tiff)
        return;
    const auto index = tiff->first();
    if (!index)
        return;
    const auto countEntry = index->tags.constFind(0xB001);
    if (countEntry == index->tags.constEnd() || (countEntry->type != 3 && countEntry->type != 4))
        return;
    const auto count = tiff->number(*countEntry);
    if (!count || *count < 2 || *count > 99)
        return;
    const auto list = index->tags.constFind(0xB002);
    if (list == index->tags.constEnd())
        return;
    // The field is read as an offset because the list, at 16 bytes per picture, cannot fit in its
    // four bytes.
    const auto start = tiff->u32(list->field);
    if (!start)
        return;
    for (std::uint32_t k = 0; k < *count; ++k) {
        const qint64 at = qint64(*start) + 16 * qint64(k);
        const auto attribute = tiff->u32(at), size = tiff->u32(at + 4), offset = tiff->u32(at + 8);
        // A list that runs out of the block ends here, and previews already added are kept.
        if (!attribute || !size || !offset)
            return;
        // The top byte holds flags, not the type: 0x40010002 gives 0x010002 and is kept,
        // 0x20030000 gives 0x030000 and is passed over. An offset of 0 is the file's first
        // picture, not a preview.
        const std::uint32_t type = *attribute & 0xFFFFFF;
        if (type >= 0x010001 && type <= 0x010005 && *offset > 0)
            into.mpfPreviews.append(MPFPreview { headerAt + *offset, qint64(*size), type });
    }
}

// Searches the packet as plain text instead of parsing it as XML. The history mark is only ever
// set, so a further packet cannot take it back.
void parseXMP(const QByteArray& packet, PhotoTags& into)
{
    const QString text = QString::fromUtf8(packet);
    if (text.contains(QLatin1String("xmpMM:History")) || text.contains(QLatin1String("crs:"))
        || text.contains(QLatin1String("photoshop:")))
        into.xmpEditHistory = true;
    static const QRegularExpression attribute(QStringLiteral("xmp:CreatorTool=\"([^\"]*)\""));
    static const QRegularExpression element(QStringLiteral("<xmp:CreatorTool>([^<]*)</xmp:CreatorTool>"));
    // The tool may be written as an attribute or as an element; the attribute wins when both are
    // there.
    QRegularExpressionMatch match = attribute.match(text);
    if (!match.hasMatch())
        match = element.match(text);
    if (!match.hasMatch())
        return;
    // The captured value itself: cutting the whole match with a greedy
    // "^.*CreatorTool" would also swallow the value of the element form.
    QString value = match.captured(1);
    qsizetype a = 0, b = value.size();
    while (a < b && (value[a] == u' ' || value[a] == u'\t'))
        ++a;
    while (b > a && (value[b - 1] == u' ' || value[b - 1] == u'\t'))
        --b;
    into.xmpCreatorTool = value.mid(a, b - a);
}

// Gives nothing only when the file does not start as a JPEG. Any later stop, including the pass
// limit, returns the result as far as it got.
std::optional<Layout> layout(ReadAhead& in)
{
    const auto start = in.bytes(0, 2);
    if (!start || start->size() < 2 || quint8(start->at(0)) != 0xFF || quint8(start->at(1)) != 0xD8)
        return std::nullopt;
    Layout result;
    std::uint64_t position = 2;
    bool afterMPF = false;
    for (int pass = 0; pass < layoutPassLimit; ++pass) {
        const auto head = in.bytes(position, 4);
        if (!head || head->size() < 4 || quint8(head->at(0)) != 0xFF)
            break;
        const quint8 marker = quint8(head->at(1));
        if (marker == 0xFF) {
            position += 1;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            position += 2;
            continue;
        }
        // Nothing beyond the first scan is examined.
        if (marker == 0xD9 || marker == 0xDA)
            break;
        const qint64 length = (quint8(head->at(2)) << 8) | quint8(head->at(3));
        if (length < 2)
            break;
        const std::uint64_t payloadAt = position + 4;
        const qint64 payloadLength = length - 2;
        // Comes before the marker is examined, so the MPF segment that turns `afterMPF` on is not
        // in the list itself. The sizes include the marker's two bytes.
        if (afterMPF)
            result.segmentsAfterMPF.append(2 + length);
        // Exif and XMP share this marker and are told apart by their signatures. The minimum of 32
        // leaves room for the 29-byte signature and at least one byte of packet.
        if (marker == 0xE1 && length >= 17) {
            const auto payload = in.bytes(payloadAt, payloadLength);
            if (payload && payload->size() >= 14 && payload->startsWith(QByteArray("Exif\0\0", 6))) {
                parseExif(payload->mid(6), payloadAt + 6, result);
            } else if (length >= 32) {
                const auto again = in.bytes(payloadAt, payloadLength);
                if (again && again->size() >= 29 && again->startsWith(xmpSignature()))
                    parseXMP(again->mid(29), result.tags);
            }
        } else if (marker == 0xED && length >= 16) {
            const auto payload = in.bytes(payloadAt, 14);
            if (payload && *payload == QByteArray("Photoshop 3.0\0", 14))
                result.tags.photoshopIRB = true;
        } else if (marker == 0xE2 && length >= 15) {
            const auto payload = in.bytes(payloadAt, payloadLength);
            if (payload && payload->size() >= 12 && payload->startsWith(QByteArray("MPF\0", 4))) {
                const bool had = !result.mpfPreviews.isEmpty();
                parseMPF(payload->mid(4), payloadAt + 4, result);
                if (!had && !result.mpfPreviews.isEmpty() && !afterMPF)
                    afterMPF = true;
            }
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            const auto payload = in.bytes(payloadAt, 5);
            if (payload && payload->size() >= 5) {
                // After the precision byte come height and then width, both big-endian: 08 0B D0
                // 0F C0 gives height 3024 and width 4032.
                result.height = (quint8(payload->at(1)) << 8) | quint8(payload->at(2));
                result.width = (quint8(payload->at(3)) << 8) | quint8(payload->at(4));
            }
        }
        // Reached whether or not the payload was recognised, so a segment that fails to parse does
        // not stop the walk.
        position += std::uint64_t(2 + length);
    }
    return result;
}

} // namespace vt::JPEGHead
