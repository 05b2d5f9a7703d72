/*
 * Walks the box tree of a movie and gathers header times, metadata keys, user-data texts and a DJI
 * model name into one Found. read() locates "moov" and then visits the movie header, the movie's
 * own keys, each track it can reach and finally the user data. That order is also the precedence
 * for keys, because later sources only fill gaps. One header budget is passed by reference through
 * nearly all searches; once it is spent they find nothing more, and what was gathered so far is
 * still returned.
 */
#include "capture/QuickTimeDates.h"

#include "capture/DJIProtobuf.h"
#include "capture/GPMF.h"
#include "platform/RegularFile.h"
#include "platform/StrictUtf8.h"
#include "platform/TextTrim.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <limits>

namespace vt::QuickTimeDates {
namespace {

std::uint32_t be32(const QByteArray& bytes, qsizetype at)
{
    // Bytes go through uint8_t because a signed char of 0x80 or more would spread its sign over
    // the higher bits. The caller must make sure that four bytes exist at this position.
    return (std::uint32_t(std::uint8_t(bytes.at(at))) << 24)
        | (std::uint32_t(std::uint8_t(bytes.at(at + 1))) << 16)
        | (std::uint32_t(std::uint8_t(bytes.at(at + 2))) << 8)
        | std::uint32_t(std::uint8_t(bytes.at(at + 3)));
}

std::uint64_t be64(const QByteArray& bytes, qsizetype at)
{
    return (std::uint64_t(be32(bytes, at)) << 32) | be32(bytes, at + 4);
}

std::uint64_t bodySize(const Box& box)
{
    return box.end - box.body;
}

// The whole body of a box of at most bodyLimit bytes (shorter when the file ends sooner).
std::optional<QByteArray> body(ReadAhead& reader, const Box& box)
{
    // Checked before the size is narrowed to qsizetype and before anything is read, so a damaged
    // length cannot cause a huge read.
    if (bodySize(box) > bodyLimit)
        return std::nullopt;
    if (bodySize(box) == 0)
        return QByteArray();
    return reader.bytes(box.body, qsizetype(bodySize(box)));
}

// A header time; none for 0, and none past the year 9999, which no capture clock
// or date text can hold (only damaged headers carry such values).
std::optional<QDateTime> headerTime(std::uint64_t seconds)
{
    // Header times count from 1904, so the Unix time of 10000-01-01 (253402300800) is moved by the
    // 2082844800 seconds between 1904 and 1970. A header value of 2082844800 is therefore
    // 1970-01-01.
    static const std::uint64_t year10000 = 253402300800ull + 2082844800ull;
    if (seconds == 0 || seconds >= year10000)
        return std::nullopt;
    return epoch1904().addSecs(qint64(seconds));
}

void addMissing(QMap<QString, QString>& into, const QMap<QString, QString>& from)
{
    for (auto it = from.cbegin(); it != from.cend(); ++it) {
        // Entries already present win, so the order of calls sets the precedence.
        if (!into.contains(it.key()))
            into.insert(it.key(), it.value());
    }
}

void readMovieHeader(ReadAhead& reader, const Box& moov, int& budget, Found& found)
{
    const auto mvhd = findBox(QStringLiteral("mvhd"), reader, moov.body, moov.end, budget);
    if (!mvhd)
        return;
    const auto head = reader.bytes(mvhd->body, qsizetype(std::min<std::uint64_t>(40, bodySize(*mvhd))));
    // Twelve bytes hold the version, the flags and either two 32-bit times or one 64-bit time.
    if (!head || head->size() < 12)
        return;
    // Version 1 has 64-bit times at 4 and 12, so the second one needs 20 bytes; a shorter header
    // still gives the creation time. Otherwise both times are 32-bit, at 4 and 8.
    if (std::uint8_t(head->at(0)) == 1) {
        found.created = headerTime(be64(*head, 4));
        if (head->size() >= 20)
            found.modified = headerTime(be64(*head, 12));
    } else {
        found.created = headerTime(be32(*head, 4));
        found.modified = headerTime(be32(*head, 8));
    }
}

void readUserData(ReadAhead& reader, const Box& moov, int& budget, Found& found)
{
    const auto udta = findBox(QStringLiteral("udta"), reader, moov.body, moov.end, budget);
    if (!udta || bodySize(*udta) > bodyLimit)
        return;

    // A copy of the budget, so looking for GPMF takes nothing from the searches that follow.
    int gpmfBudget = budget;
    const auto gpmf = findBox(QStringLiteral("GPMF"), reader, udta->body, udta->end, gpmfBudget);
    found.goProSettings = gpmf.has_value();

    // Several box types share a name, and the first usable text in table order wins. An empty,
    // oversized or undecodable box does not block the name; the next type for it is tried. Each
    // type scans the user data from its start and pays for the headers again.
    for (const auto& [type, name] : userDataTable()) {
        if (found.userData.contains(name))
            continue;
        const auto box = findBox(type, reader, udta->body, udta->end, budget);
        if (!box || bodySize(*box) == 0 || bodySize(*box) > bodyLimit)
            continue;
        const auto bytes = body(reader, *box);
        if (const auto text = bytes ? userDataText(*bytes) : std::nullopt)
            found.userData.insert(name, *text);
    }

    const QString model = QStringLiteral("model");
    if (!found.userData.contains(model)) {
        if (const auto smta = findBox(QStringLiteral("smta"), reader, udta->body, udta->end, budget)) {
            // The child boxes begin four bytes into the body. If the body is shorter than that,
            // the start lies past the end and findBox() returns nothing.
            const auto mdln = findBox(QStringLiteral("mdln"), reader, smta->body + 4, smta->end, budget);
            if (mdln && bodySize(*mdln) > 0 && bodySize(*mdln) <= bodyLimit) {
                const auto bytes = body(reader, *mdln);
                if (const auto text = bytes ? userDataText(*bytes) : std::nullopt)
                    found.userData.insert(model, *text);
            }
        }
    }
    // The last choice for the model: the MINF text inside the GPMF settings, read only when no box
    // above named one.
    if (!found.userData.contains(model) && gpmf && bodySize(*gpmf) > 0 && bodySize(*gpmf) <= bodyLimit) {
        const auto bytes = body(reader, *gpmf);
        if (const auto text = bytes ? GPMF::text(QByteArrayLiteral("MINF"), *bytes) : std::nullopt)
            found.userData.insert(model, *text);
    }

    if (const auto meta = findBox(QStringLiteral("meta"), reader, udta->body, udta->end, budget))
        addMissing(found.keys, readKeys(reader, *meta, budget));
}

} // namespace

QDateTime epoch1904()
{
    static const QDateTime origin = QDateTime::fromSecsSinceEpoch(-2082844800, Qt::UTC);
    return origin;
}

const QStringList& keysWanted()
{
    static const QStringList keys = { QStringLiteral("com.apple.quicktime.creationdate"),
        QStringLiteral("com.apple.quicktime.location.ISO6709"), QStringLiteral("com.apple.quicktime.make"),
        QStringLiteral("com.apple.quicktime.model"), QStringLiteral("com.apple.quicktime.software"),
        QStringLiteral("com.apple.quicktime.camera.lens_model"), QStringLiteral("encoder"),
        QStringLiteral("com.android.manufacturer"), QStringLiteral("com.android.model") };
    return keys;
}

const QList<QPair<QString, QString>>& userDataTable()
{
    // findBox() decodes box types as Latin-1, where the byte 0xA9 becomes this character, so the
    // two compare equal.
    static const QString copyright = QString(QChar(0xA9));
    static const QList<QPair<QString, QString>> table = {
        { QStringLiteral("date"), QStringLiteral("date") },
        { copyright + QStringLiteral("day"), QStringLiteral("date") },
        { copyright + QStringLiteral("mak"), QStringLiteral("make") },
        { copyright + QStringLiteral("mod"), QStringLiteral("model") },
        { QStringLiteral("@mak"), QStringLiteral("make") },
        { QStringLiteral("@mod"), QStringLiteral("model") },
        { QStringLiteral("manu"), QStringLiteral("make") },
        { QStringLiteral("modl"), QStringLiteral("model") },
        { copyright + QStringLiteral("mdl"), QStringLiteral("model") },
        { QStringLiteral("CNMN"), QStringLiteral("model") },
        { QStringLiteral("cmnm"), QStringLiteral("model") },
        { QStringLiteral("FIRM"), QStringLiteral("firmware") },
        { copyright + QStringLiteral("swr"), QStringLiteral("software") },
        { copyright + QStringLiteral("xyz"), QStringLiteral("location") },
    };
    return table;
}

const QStringList& djiModelProtocols()
{
    static const QStringList names = { QStringLiteral("dvtm_AVATA2"), QStringLiteral("dvtm_Lito_X1"),
        QStringLiteral("dvtm_Mavic4"), QStringLiteral("dvtm_Mini4_Pro"), QStringLiteral("dvtm_Mini5Pro"),
        QStringLiteral("dvtm_NEO2"), QStringLiteral("dvtm_PP-101"), QStringLiteral("dvtm_ac203"),
        QStringLiteral("dvtm_ac204"), QStringLiteral("dvtm_ac206"), QStringLiteral("dvtm_dji_neo"),
        QStringLiteral("dvtm_oq101"), QStringLiteral("dvtm_pm320"), QStringLiteral("dvtm_wa345e"),
        QStringLiteral("dvtm_wm260"), QStringLiteral("dvtm_wm261"), QStringLiteral("dvtm_wm265e") };
    return names;
}

std::optional<Box> findBox(
    const QString& type, ReadAhead& reader, std::uint64_t from, std::uint64_t to, int& budget)
{
    std::uint64_t at = from;
    // Looks at siblings only and never descends. The remaining room is always computed as to - at,
    // which cannot wrap while at < to.
    while (at < to && to - at >= 8) {
        if (budget <= 0)
            return std::nullopt;
        --budget;
        // Sixteen bytes cover both header forms in one read; near the end of the file eight are
        // enough for the short form.
        const auto head = reader.bytes(at, 16);
        if (!head || head->size() < 8)
            return std::nullopt;
        const std::uint32_t size = be32(*head, 0);
        const QString boxType = QString::fromLatin1(head->constData() + 4, 4);
        std::uint64_t length = 0;
        std::uint64_t header = 8;
        // Size 1 means that a 64-bit length follows the type, making the header 16 bytes long.
        // Size 0 means the box fills the rest of the range. Sizes 2 to 7 are smaller than the
        // header and end the search.
        if (size == 1) {
            if (head->size() < 16)
                return std::nullopt;
            length = be64(*head, 8);
            if (length < 16)
                return std::nullopt;
            header = 16;
        } else if (size == 0) {
            length = to - at;
        } else {
            if (size < 8)
                return std::nullopt;
            length = size;
        }
        // Compared with the room left instead of adding to at, since a huge 64-bit length would
        // wrap.
        if (length > to - at)
            return std::nullopt;
        // For a box at 100 with size 24, the body starts at 108 and the next sibling is at 124.
        // Every accepted length is at least 8, so the walk always moves forward.
        const Box box { boxType, at, at + header, at + length };
        if (boxType == type)
            return box;
        at = box.end;
    }
    return std::nullopt;
}

QMap<QString, QString> readKeys(ReadAhead& reader, const Box& meta, int& budget)
{
    QMap<QString, QString> result;
    std::uint64_t start = meta.body;
    if (const auto head = reader.bytes(meta.body, 8); head && head->size() == 8) {
        // Some "meta" boxes put four bytes of version and flags before their first child and
        // others do not. If "hdlr" already stands at 4, the children start at once; if not, and
        // the first four bytes are zero, those are skipped.
        if (head->mid(4, 4) != QByteArrayLiteral("hdlr") && be32(*head, 0) == 0)
            start = meta.body + 4;
    }
    const auto keysBox = findBox(QStringLiteral("keys"), reader, start, meta.end, budget);
    const auto ilstBox = findBox(QStringLiteral("ilst"), reader, start, meta.end, budget);
    if (!keysBox || !ilstBox || bodySize(*keysBox) > bodyLimit || bodySize(*ilstBox) > bodyLimit
        || bodySize(*keysBox) <= 7 || bodySize(*ilstBox) == 0)
        return result;
    const auto keys = body(reader, *keysBox);
    const auto ilst = body(reader, *ilstBox);
    if (!keys || !ilst || keys->size() < 8)
        return result;

    // Key names by their number, from 1.
    QMap<std::uint32_t, QString> names;
    const std::uint32_t count = be32(*keys, 4);
    qsizetype at = 8;
    // Items refer to keys by this number, so it advances even when a name is not valid UTF-8;
    // otherwise all later names would shift. The cap bounds the loop against a damaged count.
    for (std::uint32_t number = 1; number <= count && number <= 4096; ++number) {
        if (keys->size() - at < 8)
            break;
        // An entry's size includes its own 8-byte head: "encoder" takes 15 bytes, 8 and 7.
        const std::uint32_t size = be32(*keys, at);
        if (size < 8 || qsizetype(size) > keys->size() - at)
            break;
        if (const auto name = StrictUtf8::decode(QByteArrayView(*keys).sliced(at + 8, size - 8)))
            names.insert(number, *name);
        at += size;
    }

    const QStringList& wanted = keysWanted();
    qsizetype item = 0;
    while (ilst->size() - item >= 8) {
        const std::uint32_t size = be32(*ilst, item);
        if (size < 8 || qsizetype(size) > ilst->size() - item)
            break;
        const std::uint32_t number = be32(*ilst, item + 4);
        const qsizetype itemEnd = item + size;
        const auto name = names.constFind(number);
        // The smallest useful item is 24 bytes: its 8-byte head and a 16-byte "data" head with an
        // empty value.
        if (size >= 24 && name != names.cend() && wanted.contains(*name)) {
            qsizetype box = item + 8;
            while (itemEnd - box >= 16) {
                const std::uint32_t boxSize = be32(*ilst, box);
                if (boxSize < 16 || qsizetype(boxSize) > itemEnd - box)
                    break;
                // Type 1 marks UTF-8 text; other types are passed over. The value follows the
                // 16-byte head, so five bytes of text make a "data" box of 21. If an item holds
                // several such texts, the last one stays.
                if (ilst->mid(box + 4, 4) == QByteArrayLiteral("data") && be32(*ilst, box + 8) == 1) {
                    if (const auto value
                        = StrictUtf8::decode(QByteArrayView(*ilst).sliced(box + 16, boxSize - 16)))
                        result.insert(*name, *value);
                }
                box += boxSize;
            }
        }
        item = itemEnd;
    }
    return result;
}

std::optional<QString> djiStreamModel(ReadAhead& reader, const Box& trak, int& budget)
{
    const auto mdia = findBox(QStringLiteral("mdia"), reader, trak.body, trak.end, budget);
    // Each step down needs the one before it; a missing level passes absence on to the stsd check.
    const auto minf
        = mdia ? findBox(QStringLiteral("minf"), reader, mdia->body, mdia->end, budget) : std::nullopt;
    const auto stbl
        = minf ? findBox(QStringLiteral("stbl"), reader, minf->body, minf->end, budget) : std::nullopt;
    const auto stsd
        = stbl ? findBox(QStringLiteral("stsd"), reader, stbl->body, stbl->end, budget) : std::nullopt;
    if (!stsd)
        return std::nullopt;
    const auto entry = reader.bytes(stsd->body, 16);
    // The body starts with four bytes of version and flags, the entry count and the first entry's
    // size, so that entry's format is at 12. Only the first entry is examined.
    if (!entry || entry->size() < 16 || entry->mid(12, 4) != QByteArrayLiteral("djmd"))
        return std::nullopt;

    // stbl can be used here without a test because stsd was found inside it.
    const auto stsz = findBox(QStringLiteral("stsz"), reader, stbl->body, stbl->end, budget);
    const auto sizes = stsz ? reader.bytes(stsz->body, 16) : std::nullopt;
    if (!sizes || sizes->size() < 12)
        return std::nullopt;
    std::uint32_t sampleSize = be32(*sizes, 4);
    // A nonzero value is the size shared by all samples. Zero means a size table follows, and its
    // first entry, at 12, belongs to the first sample.
    if (sampleSize == 0) {
        if (sizes->size() < 16 || be32(*sizes, 8) == 0)
            return std::nullopt;
        sampleSize = be32(*sizes, 12);
    }

    std::optional<std::uint64_t> offset;
    const auto stco = findBox(QStringLiteral("stco"), reader, stbl->body, stbl->end, budget);
    const auto chunks = stco ? reader.bytes(stco->body, 12) : std::nullopt;
    // The first chunk's file offset is also where the first sample begins. It comes from the
    // 32-bit table, or from the 64-bit one when that is missing or empty.
    if (chunks && chunks->size() >= 12 && be32(*chunks, 4) != 0) {
        offset = be32(*chunks, 8);
    } else {
        const auto co64 = findBox(QStringLiteral("co64"), reader, stbl->body, stbl->end, budget);
        const auto wide = co64 ? reader.bytes(co64->body, 16) : std::nullopt;
        if (wide && wide->size() >= 16 && be32(*wide, 4) != 0)
            offset = be64(*wide, 8);
    }
    if (!offset || sampleSize < 1 || sampleSize > 65536)
        return std::nullopt;
    const auto sample = reader.bytes(*offset, qsizetype(sampleSize));
    if (!sample)
        return std::nullopt;
    return DJIProtobuf::model(*sample);
}

std::optional<QString> userDataText(const QByteArray& bytes)
{
    QByteArrayView text(bytes);
    // The prefix is a 16-bit length and a 16-bit language. It is dropped only if the length
    // matches exactly what follows: nine bytes beginning 00 05 leave five bytes of text. Anything
    // else is taken as plain text from the first byte.
    if (bytes.size() > 3
        && qsizetype((std::uint8_t(bytes.at(0)) << 8) | std::uint8_t(bytes.at(1))) == bytes.size() - 4)
        text = text.sliced(4);
    const auto decoded = StrictUtf8::decode(text);
    if (!decoded)
        return std::nullopt;
    const QString trimmed = TextTrim::whitespaceNewlinesAndNul(*decoded);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<Found> read(ReadAhead& reader, std::uint64_t size)
{
    int budget = headerBudget;
    const auto moov = findBox(QStringLiteral("moov"), reader, 0, size, budget);
    if (!moov)
        return std::nullopt;
    Found found;
    readMovieHeader(reader, *moov, budget, found);
    if (const auto meta = findBox(QStringLiteral("meta"), reader, moov->body, moov->end, budget))
        found.keys = readKeys(reader, *meta, budget);

    std::uint64_t at = moov->body;
    // Each search resumes at the end of the previous track, and the loop ends with the last track,
    // a damaged header or a spent budget.
    while (const auto trak = findBox(QStringLiteral("trak"), reader, at, moov->end, budget)) {
        if (const auto meta = findBox(QStringLiteral("meta"), reader, trak->body, trak->end, budget))
            addMissing(found.keys, readKeys(reader, *meta, budget));
        if (!found.djiModel)
            found.djiModel = djiStreamModel(reader, *trak, budget);
        at = trak->end;
    }

    // Comes last so that keys stored in the user data only fill what the movie and its tracks left
    // open.
    readUserData(reader, *moov, budget, found);
    return found;
}

std::optional<Found> read(const QString& filePath)
{
    const RegularFile file = RegularFile::open(filePath);
    if (!file)
        return std::nullopt;
    // The reader works on the descriptor of file, which must therefore stay alive until the read
    // is done.
    ReadAhead reader(file.descriptor());
    return read(reader, std::uint64_t(file.status().st_size));
}

} // namespace vt::QuickTimeDates
