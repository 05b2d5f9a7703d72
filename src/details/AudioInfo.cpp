/*
 * Turns the tag items of an audio file into one Tags value, and finds and decodes its cover
 * picture. read() passes the items in file order through apply(), which tidies text, genre numbers
 * and binary track data; store() copies such a result into a catalog record. coverArtData() tries
 * the picture blocks first for a FLAC file and then the general tag items, and yields encoded
 * bytes of the kind picture() decodes. The only data shared between calls are constant statics.
 */
#include "details/AudioInfo.h"

#include "metadata/ContentType.h"
#include "metadata/MediaFormats.h"
#include "platform/MovieInfo.h"
#include "platform/RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>

#include <cmath>

namespace vt::AudioInfo {

namespace {

// The pattern admits an optional sign and digits, so "12a" and "3.5" give nothing. The ok flag
// catches digit strings too long for 64 bits.
std::optional<qint64> wholeNumber(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^[+-]?[0-9]+$"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Blank text counts as absent, so a field stays open for a later item that does carry a value.
std::optional<QString> cleaned(const AudioTags::Item& item)
{
    if (!item.text)
        return std::nullopt;
    const QString text = item.text->trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Drops everything up to the first slash and uppercases the rest, so "id3/tcon" becomes "TCON". An
// identifier without a slash is used whole.
QString keyOf(const QString& identifier)
{
    const qsizetype slash = identifier.indexOf(QLatin1Char('/'));
    return (slash < 0 ? identifier : identifier.sliced(slash + 1)).toUpper();
}

// Reads four bytes, highest first, without a bounds check; callers make sure that at + 4 lies
// within the array. The quint8 casts keep bytes above 0x7F from being sign-extended.
quint32 be32(const QByteArray& b, qsizetype at)
{
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8
        | quint32(quint8(b[at + 3]));
}

} // namespace

// The position in the list is the genre number, so entries must keep their order and count:
// genreName() and apply() index it with limits fixed at 80 names.
const QStringList& id3Genres()
{
    static const QStringList names { "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge",
        "Hip-Hop", "Jazz", "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock",
        "Techno", "Industrial", "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno",
        "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid",
        "House", "Game", "Sound Clip", "Gospel", "Noise", "Alternative Rock", "Bass", "Soul", "Punk", "Space",
        "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave",
        "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy",
        "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret",
        "New Wave", "Psychedelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk",
        "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock" };
    return names;
}

// Text after the parentheses wins over the number: "(17)Rock" gives "Rock" directly, while "(17)"
// and "17" look up entry 17, also "Rock". A number outside 0 to 79 finds no name, so "(99)" comes
// back unchanged.
QString genreName(const QString& text)
{
    QString candidate = text;
    if (text.startsWith(QLatin1Char('('))) {
        const qsizetype close = text.indexOf(QLatin1Char(')'), 1);
        if (close > 0) {
            const QString rest = text.sliced(close + 1).trimmed();
            if (!rest.isEmpty())
                return rest;
            candidate = text.sliced(1, close - 1);
        }
    }
    if (!candidate.isEmpty()) {
        const auto number = wholeNumber(candidate);
        if (number && *number >= 0 && *number <= 79)
            return id3Genres().at(qsizetype(*number));
    }
    return text;
}

void apply(const AudioTags::Item& item, Tags& tags)
{
    // The common key is tried before the identifier, and these three keys end here even when the
    // field is already filled or the item's text is blank.
    if (item.commonKey == QLatin1String("title") || item.commonKey == QLatin1String("artist")
        || item.commonKey == QLatin1String("albumName")) {
        std::optional<QString>& field = item.commonKey == QLatin1String("title") ? tags.title
            : item.commonKey == QLatin1String("artist")                          ? tags.artist
                                                                                 : tags.album;
        if (!field)
            field = cleaned(item);
        return;
    }
    const QString key = keyOf(item.identifier);
    if (key == QLatin1String("%A9GEN") || key == QString::fromUtf8("©GEN") || key == QLatin1String("TCON")
        || key == QLatin1String("GENRE") || key == QLatin1String("TCO")) {
        if (!tags.genre) {
            if (const auto text = cleaned(item))
                tags.genre = genreName(*text);
        }
    } else if (key == QLatin1String("GNRE")) {
        if (!tags.genre && item.data.size() >= 2) {
            // This binary form counts genres from 1, unlike the text form: bytes 00 12 make 18,
            // which is entry 17, "Rock".
            const int n = int(quint8(item.data[0])) << 8 | quint8(item.data[1]);
            if (n >= 1 && n <= 80)
                tags.genre = id3Genres().at(n - 1);
        }
    } else if (key == QLatin1String("TRCK") || key == QLatin1String("TRACKNUMBER")
        || key == QLatin1String("TRK") || key == QLatin1String("TRACK")) {
        if (tags.track)
            return;
        std::optional<QString> text = cleaned(item);
        // An item without usable text may still carry its track as a number; turning that into
        // text lets both share the parsing below.
        if (!text && item.number)
            text = QString::number(*item.number);
        if (!text)
            return;
        const QStringList pieces = text->split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!pieces.isEmpty()) {
            // "3/12" sets track 3 and count 12. Zero and negative numbers are dropped, which keeps
            // the promise that a set value is at least 1.
            if (const auto n = wholeNumber(pieces[0].trimmed()); n && *n > 0)
                tags.track = n;
        }
        if (pieces.size() > 1) {
            if (const auto n = wholeNumber(pieces[1].trimmed()); n && *n > 0)
                tags.trackCount = n;
        }
    } else if (key == QLatin1String("TRACKTOTAL") || key == QLatin1String("TOTALTRACKS")) {
        if (!tags.trackCount) {
            if (const auto text = cleaned(item)) {
                if (const auto n = wholeNumber(*text); n && *n > 0)
                    tags.trackCount = n;
            }
        }
    } else if (key == QLatin1String("TRKN")) {
        if (tags.track)
            return;
        if (item.data.size() >= 6) {
            // Bytes 2 and 3 hold the track and bytes 4 and 5 the count, high byte first: 00 00 00
            // 03 00 0C means track 3 of 12. A zero leaves its field unset.
            const int track = int(quint8(item.data[2])) << 8 | quint8(item.data[3]);
            const int count = int(quint8(item.data[4])) << 8 | quint8(item.data[5]);
            if (track != 0)
                tags.track = track;
            if (count != 0)
                tags.trackCount = count;
        } else if (item.number && *item.number > 0) {
            tags.track = item.number;
        }
    }
}

Tags read(const QString& filePath)
{
    Tags tags;
    const std::optional<AudioTags::File> file = AudioTags::read(filePath);
    if (file) {
        if (file->duration && std::isfinite(*file->duration) && *file->duration > 0)
            tags.duration = file->duration;
        for (const AudioTags::Item& item : file->items)
            apply(item, tags);
    }
    // Decoding is tested even when no tags could be read, so an untagged file can still be
    // playable.
    tags.playable = MovieInfo::firstAudioDecodes(filePath);
    return tags;
}

// Writes every field, unset ones included, so values already in the record are replaced. The read
// mark is set even when no tag was found, which keeps the audio pass from taking the file up
// again.
void store(const Tags& tags, ExtendedMetadata& r)
{
    r.setTitle(tags.title);
    r.setAudioArtist(tags.artist);
    r.setAudioAlbum(tags.album);
    r.setAudioTrack(tags.track);
    r.setAudioTrackCount(tags.trackCount);
    r.setAudioGenre(tags.genre);
    r.setDuration(tags.duration);
    r.setAudioPlayable(tags.playable);
    r.setAudioInfoRead(1);
}

// Walks the block in order: picture type, MIME length and text, description length and text, four
// numbers, data length and data. Each length is compared with the bytes left before the position
// advances, so a false length ends in nullopt instead of a read past the end. With a 9-byte MIME
// text and an empty description, the data starts at byte 41.
std::optional<QByteArray> pictureBlockImage(const QByteArray& block)
{
    qsizetype at = 0;
    auto u32 = [&]() -> std::optional<quint32> {
        if (block.size() - at < 4)
            return std::nullopt;
        const quint32 value = be32(block, at);
        at += 4;
        return value;
    };
    if (!u32())
        return std::nullopt;
    const auto mime = u32();
    if (!mime || *mime > quint64(block.size() - at))
        return std::nullopt;
    at += qsizetype(*mime);
    const auto description = u32();
    if (!description || *description > quint64(block.size() - at))
        return std::nullopt;
    at += qsizetype(*description);
    for (int i = 0; i < 4; ++i) {
        if (!u32())
            return std::nullopt;
    }
    const auto length = u32();
    if (!length || *length == 0 || *length > quint64(block.size() - at))
        return std::nullopt;
    return block.mid(at, qsizetype(*length));
}

std::optional<QByteArray> flacPicture(const QString& filePath)
{
    const RegularFile regular = RegularFile::open(filePath);
    QFile file;
    if (!regular.attach(file) || file.read(4) != "fLaC")
        return std::nullopt;
    std::optional<QByteArray> fallback;
    // The limit ends the loop in a file whose blocks never carry the last-block flag.
    for (int blocks = 0; blocks < 128; ++blocks) {
        const QByteArray header = file.read(4);
        if (header.size() < 4)
            break;
        // The top bit of the first byte marks the last block and the other seven give the type;
        // the next three bytes are the body length without this header. So 86 00 01 00 is a last
        // block of type 6 with 256 bytes.
        const int type = quint8(header[0]) & 0x7F;
        const bool last = quint8(header[0]) & 0x80;
        const qint64 length
            = qint64(quint8(header[1])) << 16 | qint64(quint8(header[2])) << 8 | quint8(header[3]);
        if (type == 6 && length > 0) {
            const qint64 from = file.pos();
            const QByteArray body = file.read(length);
            if (body.size() != length) {
                file.seek(from + length);
            } else if (body.size() >= 4) {
                const quint32 pictureType = be32(body, 0);
                if (const auto data = pictureBlockImage(body)) {
                    // Type 3 is the front cover and ends the search; the first usable picture of
                    // another type is kept in case no front cover follows.
                    if (pictureType == 3)
                        return data;
                    if (!fallback)
                        fallback = data;
                }
            }
        } else {
            file.seek(file.pos() + length);
        }
        if (last)
            break;
    }
    return fallback;
}

std::optional<QByteArray> coverArtData(const QString& filePath)
{
    // The extension decides, and the file's content type is asked for only when there is none. A
    // FLAC file without a usable picture block still goes on to the general tags below.
    QString type = MediaFormats::pathExtension(filePath).toLower();
    if (type.isEmpty())
        type = ContentType::known(filePath).value_or(QString());
    if (type == QLatin1String("flac")) {
        if (auto picture = flacPicture(filePath))
            return picture;
    }
    const std::optional<AudioTags::File> file = AudioTags::read(filePath);
    if (!file)
        return std::nullopt;
    std::optional<QByteArray> fallback;
    for (const AudioTags::Item& item : file->items) {
        const QString key = item.identifier.toUpper();
        if (item.commonKey == QLatin1String("artwork") || key.endsWith(QLatin1String("/APIC"))
            || key.endsWith(QLatin1String("/COVR")) || key.endsWith(QLatin1String("/PIC"))) {
            // Directly stored picture bytes win at once, whereas a Base64 picture block is only
            // remembered, since a later item may hold direct artwork.
            if (!item.data.isEmpty())
                return item.data;
        } else if (key.endsWith(QLatin1String("/METADATA_BLOCK_PICTURE")) && !fallback && item.text) {
            const auto decoded = QByteArray::fromBase64Encoding(item.text->toLatin1());
            if (decoded)
                fallback = pictureBlockImage(*decoded);
        }
    }
    return fallback;
}

std::optional<QImage> picture(const QByteArray& data, double maxPixel)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return std::nullopt;
    // The target size is set before reading so that the image is scaled as part of decoding. Only
    // larger pictures are reduced: with maxPixel 511.2 the side is 512, and 4000 by 3000 becomes
    // 512 by 384. The size is the one before orientation is applied, but a quarter turn leaves the
    // longer side the same length.
    const QSize size = reader.size();
    const int side = std::max(1, int(std::ceil(maxPixel)));
    if (size.isValid() && std::max(size.width(), size.height()) > side)
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace vt::AudioInfo
