/*
 * Extracts the IPTC bytes from a JPEG or TIFF, decodes their keywords and compares their digest
 * with the stored one. read() looks at the first four bytes and hands over to readJPEG() or
 * readTIFF(), which gather the raw pieces under fixed size limits. Both end in make(), by way of
 * fromResources() when image resources are present. Only after make() has computed the digest can
 * the readers tell whether the XMP subject list is needed too.
 */
#include "details/IIMBlock.h"

#include "details/KeywordRules.h"
#include "details/XMPPacket.h"
#include "metadata/ReadAhead.h"
#include "platform/RegularFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace vt {
namespace {

// The caller must have checked that two bytes exist at this position. The cast through quint8
// keeps bytes from 0x80 up from being sign-extended. Bytes 01 02 give 0x0102 in big and 0x0201 in
// little byte order.
quint32 u16(const QByteArray& b, qsizetype at, bool big = true)
{
    const auto x = quint32(quint8(b[at])), y = quint32(quint8(b[at + 1]));
    return big ? (x << 8 | y) : (y << 8 | x);
}

quint32 u32(const QByteArray& b, qsizetype at, bool big = true)
{
    const quint32 first = u16(b, at, big), second = u16(b, at + 2, big);
    return big ? (first << 16 | second) : (second << 16 | first);
}

bool validUTF8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder does its work when the result is converted to a QString, so this must come
    // before hasError(). Being stateless, it also reports a sequence cut off at the end as an
    // error.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// Indexed by the byte minus 0x80. A 0 marks a byte without a character, which makes windows1252()
// give up on the whole text.
const char16_t windows1252High[32] = { 0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
    0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178 };

} // namespace

std::optional<QString> IIMBlock::windows1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = quint8(c);
        if (b >= 0x80 && b < 0xA0) {
            if (windows1252High[b - 0x80] == 0)
                return std::nullopt;
            text.append(QChar(windows1252High[b - 0x80]));
        } else {
            text.append(QChar(b));
        }
    }
    return text;
}

std::optional<QByteArray> IIMBlock::toWindows1252(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            bytes.append(char(u));
            continue;
        }
        const auto found = std::find(std::begin(windows1252High), std::end(windows1252High), u);
        if (u == 0 || found == std::end(windows1252High))
            return std::nullopt;
        // The table is searched backwards: U+20AC sits at index 0 and becomes byte 0x80. A
        // character outside the basic plane fails, since neither of its surrogates is in the
        // table.
        bytes.append(char(0x80 + (found - std::begin(windows1252High))));
    }
    return bytes;
}

namespace {

std::optional<IIMBlock> readJPEG(ReadAhead& in)
{
    QByteArray resources;
    // Just the place and length of the first XMP packet are kept here. The packet itself is read
    // at the end, and only if the digests differ.
    std::optional<std::pair<std::uint64_t, qint64>> xmp;
    static const QByteArray photoshop("Photoshop 3.0\0", 14);
    std::uint64_t position = 2;
    for (int marker = 0;
         marker < IIMBlock::jpegMarkerLimit && position < std::uint64_t(IIMBlock::jpegOffsetLimit);
         ++marker) {
        const auto head = in.bytes(position, 4);
        if (!head || head->size() < 4 || quint8(head->at(0)) != 0xFF)
            break;
        const quint8 code = quint8(head->at(1));
        // After the start of scan comes compressed image data without segment lengths, so the walk
        // cannot go on past it.
        if (code == 0xD9 || code == 0xDA)
            break;
        // These markers stand alone without a length field, so reading one would take the next
        // marker for a length.
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {
            position += 2;
            continue;
        }
        // A marker may be preceded by 0xFF fill bytes. Moving by one byte lets the second 0xFF
        // begin the real marker.
        if (code == 0xFF) {
            position += 1;
            continue;
        }
        // The length counts its own two bytes but not the marker. A length of 16 means 14 bytes of
        // payload, and the next marker is 18 bytes on.
        const qint64 length = u16(*head, 2);
        if (length < 2)
            break;
        const qint64 n = length - 2;
        const std::uint64_t payload = position + 4;
        const qint64 idSize = XMPPacket::jpegIdentifier().size();
        if (code == 0xE1 && !xmp && n > idSize) {
            const auto id = in.bytes(payload, idSize);
            if (id && *id == XMPPacket::jpegIdentifier())
                xmp = std::make_pair(payload + std::uint64_t(idSize), n - idSize);
        } else if (code == 0xED) {
            // Image resources may be spread over several segments. Each loses its 14-byte
            // identifier and the rest is joined, so a resource that crosses a segment border
            // parses as one. A segment that would exceed the limit is left out, and the walk
            // continues.
            const auto data = in.bytes(payload, qsizetype(n));
            if (data && data->size() == n && data->startsWith(photoshop)
                && resources.size() + n <= IIMBlock::sizeLimit)
                resources += data->mid(photoshop.size());
        }
        position += std::uint64_t(length) + 2;
    }
    if (resources.isEmpty())
        return std::nullopt;
    std::optional<IIMBlock> block = IIMBlock::fromResources(resources);
    if (block && block->storedDigest && xmp && *block->storedDigest != block->digest
        && xmp->second <= IIMBlock::sizeLimit) {
        const auto packet = in.bytes(xmp->first, qsizetype(xmp->second));
        if (packet && packet->size() == xmp->second)
            block->xmpKeywords = IIMBlock::xmpSubject(*packet);
    }
    return block;
}

// Bytes per value of a TIFF field type. For a type not listed here the 0 makes readTIFF() skip the
// entry.
int typeSize(quint32 type)
{
    switch (type) {
    case 1:
    case 2:
    case 7:
        return 1;
    case 3:
        return 2;
    case 4:
    case 9:
    case 13:
        return 4;
    default:
        return 0;
    }
}

std::optional<IIMBlock> readTIFF(ReadAhead& in, bool big)
{
    const auto header = in.bytes(0, 8);
    if (!header || header->size() < 8)
        return std::nullopt;
    const std::uint64_t directory = u32(*header, 4, big);
    const auto countBytes = in.bytes(directory, 2);
    if (!countBytes || countBytes->size() < 2)
        return std::nullopt;
    const int count = int(u16(*countBytes, 0, big));
    if (count < 1 || count > IIMBlock::tiffEntryLimit)
        return std::nullopt;
    const auto entries = in.bytes(directory + 2, qsizetype(count) * 12);
    if (!entries || entries->size() < qsizetype(count) * 12)
        return std::nullopt;
    std::optional<QByteArray> xmp, iptc, resources;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = qsizetype(i) * 12;
        const quint32 tag = u16(*entries, at, big);
        if (tag != 700 && tag != 33723 && tag != 34377)
            continue;
        const int size = typeSize(u16(*entries, at + 2, big));
        if (size == 0)
            continue;
        // The count is a full 32-bit number, so the product is formed in 64 bits to keep it from
        // wrapping before the limit is checked.
        const qint64 length = qint64(u32(*entries, at + 4, big)) * size;
        QByteArray value;
        // A value of up to four bytes sits in the entry itself, at its start in either byte order.
        // A longer one, such as three shorts with 6 bytes, leaves a file offset there.
        if (length <= 4) {
            value = entries->mid(at + 8, qsizetype(length));
        } else {
            if (length > IIMBlock::sizeLimit)
                continue;
            const auto read = in.bytes(u32(*entries, at + 8, big), qsizetype(length));
            if (!read || read->size() != length)
                continue;
            value = *read;
        }
        (tag == 700 ? xmp : tag == 33723 ? iptc : resources) = value;
    }
    if (!iptc)
        return std::nullopt;
    // The IPTC tag takes precedence over any block inside the resources, which then contribute
    // just the stored digest.
    std::optional<IIMBlock> block
        = resources ? IIMBlock::fromResources(*resources, iptc) : IIMBlock::make(*iptc, std::nullopt);
    if (block && block->storedDigest && *block->storedDigest != block->digest && xmp)
        block->xmpKeywords = IIMBlock::xmpSubject(*xmp);
    return block;
}

} // namespace

// Walks datasets of a 0x1C byte, a record number, a dataset number and a two-byte length. The
// first malformed or cut-off dataset ends the walk, and the keywords found before it are kept.
IIMBlock IIMBlock::make(const QByteArray& iptc, const std::optional<QByteArray>& storedDigest)
{
    QList<QByteArray> raw;
    std::optional<QByteArray> characterSet;
    qsizetype position = 0;
    while (iptc.size() - position >= 5 && quint8(iptc[position]) == 0x1C) {
        const int record = quint8(iptc[position + 1]);
        const int dataset = quint8(iptc[position + 2]);
        quint32 length = u16(iptc, position + 3);
        position += 5;
        // With the high bit set, the low 15 bits tell how many length bytes follow. 0x8004
        // followed by 00 01 00 00 means 65536 bytes. More than four would not fit the 32-bit
        // length.
        if (length & 0x8000) {
            const qsizetype lengthBytes = length & 0x7FFF;
            if (lengthBytes > 4 || lengthBytes > iptc.size() - position)
                break;
            length = 0;
            for (qsizetype i = 0; i < lengthBytes; ++i)
                length = length << 8 | quint8(iptc[position + i]);
            position += lengthBytes;
        }
        if (qint64(length) > iptc.size() - position)
            break;
        const QByteArray value = iptc.mid(position, qsizetype(length));
        if (record == 1 && dataset == 90)
            characterSet = value;
        else if (record == 2 && dataset == 25)
            raw << value;
        position += qsizetype(length);
    }

    bool allValid = true;
    for (const QByteArray& keyword : raw)
        allValid = allValid && validUTF8(keyword);
    IIMBlock block;
    // The encoding is chosen for the block as a whole: one keyword with a lone 0xE9 byte turns all
    // of them to Windows-1252, unless the character set declares UTF-8.
    block.isUTF8 = raw.isEmpty() || allValid || characterSet == QByteArray("\x1B\x25\x47", 3);
    for (const QByteArray& keyword : raw) {
        // Each raw keyword adds exactly one entry, even if undecodable: a null string in a UTF-8
        // block, otherwise text with replacement characters.
        if (block.isUTF8)
            block.keywords << (validUTF8(keyword) ? QString::fromUtf8(keyword) : QString());
        else
            block.keywords << IIMBlock::windows1252(keyword).value_or(QString::fromUtf8(keyword));
    }
    // The digest covers all the bytes handed in, including any that the walk above did not reach.
    block.digest = QCryptographicHash::hash(iptc, QCryptographicHash::Md5);
    block.storedDigest = storedDigest;
    return block;
}

std::optional<IIMBlock> IIMBlock::fromResources(
    const QByteArray& resources, const std::optional<QByteArray>& iptcOverride)
{
    std::optional<QByteArray> iptc, stored;
    qsizetype position = 0;
    // The smallest resource has 12 bytes: signature 4, id 2, empty padded name 2 and size 4.
    while (resources.size() - position >= 12) {
        if (resources.mid(position, 4) != "8BIM")
            break;
        const quint32 id = u16(resources, position + 4);
        const qsizetype nameLength = quint8(resources[position + 6]);
        // The name has a length byte in front and is padded so that both together are even. A name
        // of 0 letters takes 2 bytes, one of 3 takes 4 and one of 4 takes 6.
        qsizetype at = position + 6 + ((1 + nameLength + 1) & ~qsizetype(1));
        if (resources.size() - at < 4)
            break;
        const qint64 size = u32(resources, at);
        at += 4;
        if (size > resources.size() - at)
            break;
        if (id == 0x0404 && !iptcOverride && !iptc)
            iptc = resources.mid(at, qsizetype(size));
        else if (id == 0x0425 && size == 16)
            stored = resources.mid(at, 16);
        // Data of odd size is followed by a pad byte. If that is missing at the very end, the
        // position lands one past the bytes and the loop condition ends the walk.
        position = at + qsizetype(size) + (size & 1);
    }
    if (iptcOverride)
        iptc = iptcOverride;
    if (!iptc)
        return std::nullopt;
    return make(*iptc, stored);
}

// Elements are matched by namespace URI, so the prefixes a packet chooses do not matter. List
// items count only inside dc:subject, as other properties use the same rdf:li.
std::optional<QStringList> IIMBlock::xmpSubject(const QByteArray& packet)
{
    if (packet.size() > sizeLimit)
        return std::nullopt;
    static const QString dc = QStringLiteral("http://purl.org/dc/elements/1.1/");
    static const QString rdf = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
    QXmlStreamReader xml(packet);
    QStringList items;
    int inSubject = 0;
    std::optional<QString> current;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // Entity declarations could make a small packet expand without bound.
            if (!xml.entityDeclarations().isEmpty())
                return std::nullopt;
            break;
        case QXmlStreamReader::StartElement:
            if (xml.namespaceUri() == dc && xml.name() == QLatin1String("subject"))
                ++inSubject;
            else if (inSubject > 0 && xml.namespaceUri() == rdf && xml.name() == QLatin1String("li"))
                current = QString();
            break;
        case QXmlStreamReader::Characters:
            // One item's text may arrive in several pieces, for example around an entity
            // reference, so it is appended and stored only at the end tag.
            if (current)
                current->append(xml.text());
            break;
        case QXmlStreamReader::EndElement:
            if (xml.namespaceUri() == rdf && xml.name() == QLatin1String("li")) {
                if (current)
                    items << *current;
                current.reset();
            } else if (xml.namespaceUri() == dc && xml.name() == QLatin1String("subject")) {
                --inSubject;
            }
            break;
        default:
            break;
        }
    }
    // An error anywhere drops the items already collected, so a cut-off packet gives none rather
    // than a partial list.
    if (xml.hasError())
        return std::nullopt;
    return KeywordRules::cleanRead(items);
}

std::optional<IIMBlock> IIMBlock::read(ReadAhead& reader)
{
    const auto head = reader.bytes(0, 4);
    if (!head || head->size() < 4)
        return std::nullopt;
    if (*head == QByteArray("II*\0", 4))
        return readTIFF(reader, false);
    if (*head == QByteArray("MM\0*", 4))
        return readTIFF(reader, true);
    if (quint8(head->at(0)) == 0xFF && quint8(head->at(1)) == 0xD8)
        return readJPEG(reader);
    return std::nullopt;
}

// Works on the leading bytes of a JPEG already in memory. A resource segment that runs past their
// end is ignored, because readJPEG() wants its full length.
std::optional<IIMBlock> IIMBlock::readJPEGHead(const QByteArray& jpegHead)
{
    if (jpegHead.size() < 4 || quint8(jpegHead[0]) != 0xFF || quint8(jpegHead[1]) != 0xD8)
        return std::nullopt;
    ReadAhead reader(jpegHead);
    return readJPEG(reader);
}

std::optional<IIMBlock> IIMBlock::read(const QString& filePath)
{
    const RegularFile file = RegularFile::open(filePath);
    if (!file)
        return std::nullopt;
    // The reader gets a bare descriptor, so the file object has to stay alive until read()
    // returns.
    ReadAhead reader(file.descriptor());
    return read(reader);
}

} // namespace vt
