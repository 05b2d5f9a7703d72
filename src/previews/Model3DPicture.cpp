/*
 * Finds the preview picture stored inside a 3D model file and decodes it at the wanted size.
 * `embeddedPictureData` picks a reader by file type: 3MF goes through `ZipReader`, text G-code
 * through a scan of its comment lines, binary G-code through a walk over its blocks. Each reader
 * returns the raw bytes of a picture that begins like a PNG or JPEG, and `embeddedPicture` decodes
 * them. Sizes and offsets come from the file itself, so reads go through `readAt`, which gives
 * nothing when bytes are missing.
 */
#include "previews/Model3DPicture.h"

#include "platform/RegularFile.h"
#include "previews/PictureShrink.h"
#include "previews/StoredPreview.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <zlib.h>

#include <cmath>
#include <limits>

namespace vt {

namespace {

// Little-endian: the bytes 34 12 give 0x1234. The casts keep a byte above 0x7F from being
// sign-extended. The range is not checked, so callers make sure that `at + 1` lies inside.
std::uint32_t le16(const QByteArray& b, qsizetype at)
{
    return std::uint32_t(quint8(b[at])) | std::uint32_t(quint8(b[at + 1])) << 8;
}

std::uint32_t le32(const QByteArray& b, qsizetype at)
{
    return le16(b, at) | le16(b, at + 2) << 16;
}

bool isPictureBytes(const QByteArray& bytes)
{
    // Only the signature is compared; whether the rest decodes shows later.
    return bytes.startsWith("\x89PNG") || bytes.startsWith("\xFF\xD8\xFF");
}

// Exactly `count` bytes at `offset`, or none.
std::optional<QByteArray> readAt(QFile& file, qint64 offset, qint64 count)
{
    if (offset < 0 || count < 0 || !file.seek(offset))
        return std::nullopt;
    QByteArray bytes = file.read(count);
    if (bytes.size() != count)
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> inflateRaw(const QByteArray& data, qint64 size)
{
    // zlib counts its output space in a `uInt`, so a larger size would be cut short by the cast
    // below.
    if (size < 1 || data.isEmpty() || size > std::numeric_limits<uInt>::max())
        return std::nullopt;
    QByteArray out(size, Qt::Uninitialized);
    z_stream stream {};
    // Negative window bits mean raw deflate, the form zip entries use, without zlib's header and
    // checksum.
    if (inflateInit2(&stream, -15) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(size);
    const int status = inflate(&stream, Z_FINISH);
    const qint64 produced = qint64(stream.total_out);
    inflateEnd(&stream);
    // The produced length decides. An entry claiming 1000 bytes but holding 900 ends cleanly and
    // is still refused. `Z_BUF_ERROR` is let through because it can also mean that the output
    // filled up exactly.
    if ((status != Z_STREAM_END && status != Z_BUF_ERROR && status != Z_OK) || produced != size)
        return std::nullopt;
    return out;
}

} // namespace

std::optional<ZipReader> ZipReader::open(const QString& filePath)
{
    const RegularFile regular = RegularFile::open(filePath);
    QFile file;
    if (!regular.attach(file))
        return std::nullopt;
    const qint64 size = file.size();
    if (size < 22)
        return std::nullopt;
    // The end record takes 22 bytes and may be followed by a comment of up to 65535, so it starts
    // within the last 65557 bytes.
    const qint64 tailLength = std::min<qint64>(size, 65557);
    const std::optional<QByteArray> tail = readAt(file, size - tailLength, tailLength);
    if (!tail)
        return std::nullopt;
    qsizetype end = -1;
    // Searches backwards from the last place where a full record fits, which also keeps the field
    // reads below inside the tail.
    for (qsizetype i = tail->size() - 22; i >= 0; --i)
        if (tail->at(i) == 'P' && tail->at(i + 1) == 'K' && tail->at(i + 2) == 5 && tail->at(i + 3) == 6) {
            end = i;
            break;
        }
    if (end < 0)
        return std::nullopt;
    const std::uint32_t count = le16(*tail, end + 10);
    const std::uint32_t directorySize = le32(*tail, end + 12);
    const std::uint32_t directoryOffset = le32(*tail, end + 16);
    // An offset of all ones means that the real one is in a zip64 record, which is not read here.
    // The directory size is checked before that much is loaded.
    if (count == 0 || directorySize > kLargestDirectory || directoryOffset == 0xFFFFFFFF)
        return std::nullopt;
    const std::optional<QByteArray> directory = readAt(file, directoryOffset, directorySize);
    if (!directory)
        return std::nullopt;
    ZipReader reader;
    reader.m_path = filePath;
    qsizetype p = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // A damaged or cut-off record ends the walk, but the entries read so far stay usable.
        if (p + 46 > directory->size() || !directory->mid(p, 4).startsWith(QByteArray("PK\x01\x02", 4)))
            break;
        Entry entry;
        entry.method = std::uint16_t(le16(*directory, p + 10));
        entry.compressed = le32(*directory, p + 20);
        entry.size = le32(*directory, p + 24);
        const qsizetype nameLength = le16(*directory, p + 28);
        const qsizetype extraLength = le16(*directory, p + 30);
        const qsizetype commentLength = le16(*directory, p + 32);
        entry.localOffset = le32(*directory, p + 42);
        if (p + 46 + nameLength > directory->size())
            break;
        const QString name = QString::fromUtf8(directory->mid(p + 46, nameLength));
        // A repeated name is listed once, at its first place, while the insert below lets the last
        // record win.
        if (!reader.m_entries.contains(name))
            reader.m_names.append(name);
        reader.m_entries.insert(name, entry);
        // The fixed part is 46 bytes: a name of 20 with no extra field or comment moves on by 66.
        // A step past the end is caught at the top of the next round.
        p += 46 + nameLength + extraLength + commentLength;
    }
    if (reader.m_entries.isEmpty())
        return std::nullopt;
    return reader;
}

std::optional<QByteArray> ZipReader::read(const QString& name, qint64 limit) const
{
    auto it = m_entries.constFind(name);
    if (it == m_entries.constEnd()) {
        // Tried only after the exact name fails; the first match in directory order wins.
        for (const QString& other : m_names)
            if (other.compare(name, Qt::CaseInsensitive) == 0) {
                it = m_entries.constFind(other);
                break;
            }
    }
    if (it == m_entries.constEnd())
        return std::nullopt;
    const Entry& entry = *it;
    // Both sizes are held against the limit before anything is read or allocated. Method 0 is
    // stored, 8 is deflate.
    if (limit < entry.size || limit < entry.compressed || (entry.method != 0 && entry.method != 8))
        return std::nullopt;
    // The file is opened anew for each entry and may have changed since `open`, so the local
    // header's signature is checked below.
    const RegularFile regular = RegularFile::open(m_path);
    QFile file;
    if (!regular.attach(file))
        return std::nullopt;
    const std::optional<QByteArray> local = readAt(file, qint64(entry.localOffset), 30);
    if (!local || !local->startsWith(QByteArray("PK\x03\x04", 4)))
        return std::nullopt;
    // The local header has its own name and extra lengths, which may differ from the directory's.
    // With an offset of 100, a name of 22 and an extra field of 28, the data starts at 180.
    const qint64 dataAt = qint64(entry.localOffset) + 30 + le16(*local, 26) + le16(*local, 28);
    // The length comes from the directory, since a local header may leave its sizes at zero when
    // they follow the data.
    const std::optional<QByteArray> data = readAt(file, dataAt, entry.compressed);
    if (!data)
        return std::nullopt;
    if (entry.method == 0)
        return data;
    return inflateRaw(*data, entry.size);
}

namespace Model3DPicture {

const QSet<QString>& embeddedPictureExtensions()
{
    static const QSet<QString> set { QStringLiteral("3mf"), QStringLiteral("gcode"),
        QStringLiteral("bgcode") };
    return set;
}

const QSet<QString>& quickLookExtensions()
{
    static const QSet<QString> set { QStringLiteral("usdz"), QStringLiteral("usd"), QStringLiteral("usda"),
        QStringLiteral("usdc"), QStringLiteral("obj"), QStringLiteral("stl"), QStringLiteral("ply") };
    return set;
}

std::optional<QImage> embeddedPicture(const QString& filePath, double maxPixel)
{
    const std::optional<QByteArray> data = embeddedPictureData(filePath);
    if (!data)
        return std::nullopt;
    // At least 1 and whole: 0.4 becomes 1, 255.2 becomes 256.
    const double side = std::max(1.0, std::ceil(maxPixel));
    return PictureShrink::decode(*data, side);
}

std::optional<QByteArray> embeddedPictureData(const QString& filePath)
{
    const QString type = StoredPreview::typeName(filePath);
    if (type == QLatin1String("3mf"))
        return threeMFThumbnail(filePath);
    if (type == QLatin1String("gcode") || type == QLatin1String("gco") || type == QLatin1String("g"))
        return gcodeThumbnail(filePath);
    if (type == QLatin1String("bgcode"))
        return binaryGcodeThumbnail(filePath);
    return std::nullopt;
}

// Tries the thumbnails named by the package's relationships, then three usual names, then every
// PNG or JPG under `metadata/`. The first with a picture signature is returned, whatever its size.
std::optional<QByteArray> threeMFThumbnail(const QString& filePath)
{
    const std::optional<ZipReader> zip = ZipReader::open(filePath);
    if (!zip)
        return std::nullopt;
    QStringList candidates;
    if (const auto rels = zip->read(QStringLiteral("_rels/.rels"), 1024 * 1024)) {
        const QString text = QString::fromUtf8(*rels);
        const QStringList pieces = text.split(QStringLiteral("<Relationship"));
        // The piece before the first tag holds no relationship, so the loop starts at 1. The
        // enclosing `<Relationships` tag is split off as well and drops out for lack of a
        // thumbnail type.
        for (qsizetype i = 1; i < pieces.size(); ++i) {
            const QString& piece = pieces[i];
            if (!piece.contains(QLatin1String("/metadata/thumbnail")))
                continue;
            const qsizetype at = piece.indexOf(QLatin1String("Target=\""));
            if (at < 0)
                continue;
            const qsizetype start = at + 8;
            const qsizetype end = piece.indexOf(u'"', start);
            if (end < 0)
                continue;
            QString target = piece.mid(start, end - start);
            // Targets may start at the package root, as in `/Metadata/thumbnail.png`, whereas zip
            // names carry no leading slash.
            if (target.startsWith(u'/'))
                target.remove(0, 1);
            candidates << target;
        }
    }
    candidates << QStringLiteral("Metadata/thumbnail.png") << QStringLiteral("Metadata/thumbnail.jpg")
               << QStringLiteral("Metadata/plate_1.png");
    for (const QString& name : candidates)
        if (const auto bytes = zip->read(name, kLargestPicture); bytes && isPictureBytes(*bytes))
            return bytes;
    for (const QString& name : zip->names()) {
        const QString lower = name.toLower();
        if (!lower.startsWith(QLatin1String("metadata/"))
            || !(lower.endsWith(QLatin1String(".png")) || lower.endsWith(QLatin1String(".jpg"))))
            continue;
        if (const auto bytes = zip->read(name, kLargestPicture); bytes && isPictureBytes(*bytes))
            return bytes;
    }
    return std::nullopt;
}

// Walks the lines with at most one thumbnail block open, joins its base64 text and keeps the
// picture with the most pixels. A block counts only once its end line is seen, so one cut off by
// the end of `head` is dropped.
std::optional<QByteArray> gcodeThumbnailOf(const QByteArray& head)
{
    QString text;
    {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(head);
        // One invalid sequence makes the whole text Latin-1. The markers and the base64 are ASCII
        // and read the same either way.
        if (utf8.hasError())
            text = QString::fromLatin1(head);
    }
    struct Block {
        qint64 pixels = 0;
        QString base64;
    };
    std::optional<Block> open;
    std::optional<std::pair<qint64, QByteArray>> best;
    auto close = [&] {
        // Characters outside the alphabet are skipped.
        const QByteArray lenient = QByteArray::fromBase64(open->base64.toLatin1());
        // Strictly more pixels are needed, so the first of equal blocks stays. A block without a
        // readable size counts as 0 and wins only if nothing larger turns up.
        if (isPictureBytes(lenient) && lenient.size() <= kLargestPicture && open->pixels >= 0
            && (!best || open->pixels > best->first))
            best = std::pair(open->pixels, lenient);
        open.reset();
    };
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    for (const QString& raw : text.split(lineBreaks, Qt::SkipEmptyParts)) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (!line.startsWith(u';')) {
            // Thumbnail lines are all comments; a line of another kind means that the block was
            // broken off, and it is discarded.
            open.reset();
            continue;
        }
        const QString content = line.mid(1).trimmed();
        if (open) {
            if (content.startsWith(QLatin1String("thumbnail")) && content.endsWith(QLatin1String("end")))
                close();
            else
                open->base64 += content;
            continue;
        }
        // `; thumbnail begin 220x124 9000` gives four words and a block of 27280 pixels.
        const QStringList words = content.split(u' ', Qt::SkipEmptyParts);
        if (words.size() < 3 || !words[0].startsWith(QLatin1String("thumbnail"))
            || words[1] != QLatin1String("begin"))
            continue;
        // QOI data would fail the signature check anyway. With no block open, its lines pass by as
        // ordinary comments.
        if (words[0].toUpper().endsWith(QLatin1String("QOI")))
            continue;
        Block block;
        const QStringList size = words[2].split(u'x', Qt::SkipEmptyParts);
        bool okW = false, okH = false;
        const qint64 w = size.size() == 2 ? size[0].toLongLong(&okW) : 0;
        const qint64 h = size.size() == 2 ? size[1].toLongLong(&okH) : 0;
        // A product that does not fit counts as no size.
        if (okW && okH && w >= 0 && h >= 0 && (w == 0 || h <= std::numeric_limits<qint64>::max() / w))
            block.pixels = w * h;
        open = block;
    }
    if (!best)
        return std::nullopt;
    return best->second;
}

std::optional<QByteArray> gcodeThumbnail(const QString& filePath)
{
    const RegularFile regular = RegularFile::open(filePath);
    QFile file;
    if (!regular.attach(file))
        return std::nullopt;
    return gcodeThumbnailOf(file.read(kGcodeHead));
}

std::optional<QByteArray> binaryGcodeThumbnail(const QString& filePath)
{
    const RegularFile regular = RegularFile::open(filePath);
    QFile file;
    if (!regular.attach(file))
        return std::nullopt;
    const std::optional<QByteArray> header = readAt(file, 0, 10);
    if (!header || !header->startsWith("GCDE"))
        return std::nullopt;
    // The length of the checksum after each block; it must be counted in every step, or the next
    // header is read from the wrong place.
    const qint64 checksum = le16(*header, 8) == 1 ? 4 : 0;
    qint64 position = 10;
    std::optional<std::pair<qint64, QByteArray>> best;
    // The cap bounds the work on a file made of very many tiny blocks; each round moves on by at
    // least 10 bytes.
    for (int block = 0; block < 4096; ++block) {
        const std::optional<QByteArray> head = readAt(file, position, 8);
        if (!head)
            break;
        const std::uint32_t type = le16(*head, 0);
        const std::uint32_t compression = le16(*head, 2);
        const qint64 uncompressed = le32(*head, 4);
        qint64 headerSize = 8;
        qint64 dataSize = uncompressed;
        // A compressed block has a longer header, whose last 4 bytes give the stored size. It is
        // stepped over, even when its type is 5.
        if (compression != 0) {
            const std::optional<QByteArray> more = readAt(file, position + 8, 4);
            if (!more)
                break;
            dataSize = le32(*more, 0);
            headerSize = 12;
            // A block of type 1 ends the search, compressed or not; pictures after it are not
            // looked for.
            if (type == 1)
                break;
        } else if (type == 1) {
            break;
        } else if (type == 5 && dataSize <= kLargestPicture) {
            // Six bytes of format, width and height lie between the 8-byte header and the picture,
            // which therefore starts at 14.
            const std::optional<QByteArray> params = readAt(file, position + 8, 6);
            if (params && le16(*params, 0) <= 1) {
                const qint64 pixels = qint64(le16(*params, 2)) * qint64(le16(*params, 4));
                const std::optional<QByteArray> data = readAt(file, position + 14, dataSize);
                if (data && isPictureBytes(*data) && (!best || pixels > best->first))
                    best = std::pair(pixels, *data);
            }
        }
        // An uncompressed block of type 5 with 1000 bytes and a checksum takes 8 + 6 + 1000 + 4 =
        // 1018. A position past the end makes the next `readAt` fail, which ends the loop.
        position += headerSize + (type == 5 ? 6 : 2) + dataSize + checksum;
    }
    if (!best)
        return std::nullopt;
    return best->second;
}

} // namespace Model3DPicture
} // namespace vt
