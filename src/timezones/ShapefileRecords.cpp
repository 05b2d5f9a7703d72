/*
 * Reads the two halves of a shapefile held in memory: the outlines from the .shp bytes and the
 * zone names from the .dbf table. Outlines are handed to a callback ring by ring with their
 * zero-based record number, while names come back as a list in row order. Sizes and counts from
 * the data are checked against the buffer before the bytes they cover are read. Damage is reported
 * by throwing ConvertError, which ends the whole reading.
 */
#include "timezones/ShapefileRecords.h"

#include "timezones/ConvertError.h"
#include "timezones/RulesFolder.h"

#include <cmath>
#include <cstring>

namespace vt::ShapefileRecords {

namespace {

using TimeZoneMapBuilder::ConvertError;

// Does no bounds check, nor do the readers built on it; callers compare offsets with the buffer
// size first.
const unsigned char* at(const QByteArray& d, std::int64_t offset)
{
    return reinterpret_cast<const unsigned char*>(d.constData()) + offset;
}

// Shapefiles mix byte orders: the file code and record lengths are big-endian, the shape contents
// little-endian. Building values byte by byte works on any host and at any alignment.
std::int32_t be32(const QByteArray& d, std::int64_t offset)
{
    const auto* p = at(d, offset);
    return std::int32_t(
        std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]);
}

std::int32_t le32(const QByteArray& d, std::int64_t offset)
{
    const auto* p = at(d, offset);
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
        | std::uint32_t(p[3]) << 24);
}

std::uint16_t le16(const QByteArray& d, std::int64_t offset)
{
    const auto* p = at(d, offset);
    return std::uint16_t(p[0] | p[1] << 8);
}

double leDouble(const QByteArray& d, std::int64_t offset)
{
    std::uint64_t bits = 0;
    const auto* p = at(d, offset);
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | p[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QString shapeDamaged(std::int64_t n)
{
    return QStringLiteral("shape %1 is damaged").arg(n);
}

// Line breaks and zero bytes are not blanks, so a name that ends in one keeps it and is refused by
// isSafeName.
bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmedBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

// Returns the number of records, those without a shape included. The same Ring is refilled for the
// next part, so the callback must copy what it wants to keep. Rings before a damaged record have
// already been delivered when the exception comes.
std::int64_t forEachRing(const QByteArray& shp, const std::function<void(std::int64_t, const Ring&)>& action)
{
    const std::int64_t length = shp.size();
    if (length < 100 || be32(shp, 0) != 9994)
        throw ConvertError::shapefile(QStringLiteral("not a shapefile"));
    std::int64_t offset = 100;
    std::int64_t n = 0;
    // Fewer than eight bytes left cannot hold a record header and are ignored.
    while (length - offset >= 8) {
        const std::int64_t words = be32(shp, offset + 4);
        const std::int64_t content = offset + 8;
        // Lengths count 16-bit words, and two of them are needed for the shape type. One part with
        // four points takes 44 + 4 + 64 = 112 bytes, or 56 words.
        if (words < 2 || content + 2 * words > length)
            throw ConvertError::shapefile(QStringLiteral("record %1 is damaged").arg(n));
        const std::int64_t contentEnd = content + 2 * words;
        const std::int32_t type = le32(shp, content);
        if (type == 5 || type == 15) {
            if (2 * words < 44)
                throw ConvertError::shapefile(shapeDamaged(n));
            const std::int64_t parts = le32(shp, content + 36);
            const std::int64_t points = le32(shp, content + 40);
            if (parts <= 0 || points <= 0 || points < parts)
                throw ConvertError::shapefile(shapeDamaged(n));
            // The part starts, four bytes each, follow the 44 fixed bytes, and then come the
            // points of 16 bytes each. Anything after the points is not read.
            const std::int64_t pointsAt = content + 44 + 4 * parts;
            if (pointsAt + 16 * points > contentEnd)
                throw ConvertError::shapefile(shapeDamaged(n));
            Ring ring;
            for (std::int64_t k = 0; k < parts; ++k) {
                const std::int64_t first = le32(shp, content + 44 + 4 * k);
                // A part ends where the next begins, the last one at the point count. Starts 0 and
                // 5 with 9 points give points 0 to 4 and 5 to 8. Equal starts give an empty ring,
                // which is still passed on.
                const std::int64_t last = k + 1 < parts ? le32(shp, content + 44 + 4 * (k + 1)) : points;
                if (first < 0 || last < first || last > points)
                    throw ConvertError::shapefile(shapeDamaged(n));
                ring.clear();
                ring.reserve(std::size_t(last - first));
                for (std::int64_t i = first; i < last; ++i) {
                    const double lon = leDouble(shp, pointsAt + 16 * i);
                    const double lat = leDouble(shp, pointsAt + 16 * i + 8);
                    // NaN compares false with every limit, so it needs its own test. The file
                    // stores longitude first, the ring latitude first.
                    if (!std::isfinite(lon) || !std::isfinite(lat) || std::fabs(lon) > 180
                        || std::fabs(lat) > 90)
                        throw ConvertError::shapefile(
                            QStringLiteral("shape %1 has a point off the globe").arg(n));
                    ring.emplace_back(lat, lon);
                }
                action(n, ring);
            }
        } else if (type != 0) {
            // Type 0 carries no shape: it is passed over but still counted, so later record
            // numbers do not shift.
            throw ConvertError::shapefile(QStringLiteral("shape type %1").arg(type));
        }
        offset = contentEnd;
        ++n;
    }
    return n;
}

QStringList tzids(const QByteArray& dbf)
{
    const std::int64_t length = dbf.size();
    const QString damaged = QStringLiteral("the .dbf is damaged");
    if (length < 32)
        throw ConvertError::shapefile(damaged);
    // Taken as unsigned, so a count with the top bit set becomes large and is refused below
    // instead of turning negative.
    const std::int64_t count = std::uint32_t(le32(dbf, 4));
    const std::int64_t headerLength = le16(dbf, 8);
    const std::int64_t recordLength = le16(dbf, 10);
    if (headerLength > length || recordLength == 0 || count >= 100000
        || headerLength + count * recordLength > length)
        throw ConvertError::shapefile(damaged);

    std::int64_t column = -1;
    std::int64_t columnLength = 0;
    // Each row starts with a one-byte deletion flag, so the first field begins at 1. The flag is
    // not looked at.
    std::int64_t position = 1;
    if (headerLength >= 64) {
        for (std::int64_t d = 32; d + 32 <= headerLength; d += 32) {
            const unsigned char* descriptor = at(dbf, d);
            if (descriptor[0] == 0x0D)
                break;
            // A name fills up to 11 bytes and ends early at a zero byte.
            int nameLength = 11;
            if (descriptor[0] == 0) {
                nameLength = 0;
            } else {
                for (int i = 1; i <= 10; ++i) {
                    if (descriptor[i] == 0) {
                        nameLength = i;
                        break;
                    }
                }
            }
            const QByteArray name(reinterpret_cast<const char*>(descriptor), nameLength);
            const int fieldLength = descriptor[16];
            // Case does not matter, and if several fields match, the last one is used.
            if (name.toLower() == "tzid") {
                column = position;
                columnLength = fieldLength;
            }
            position += fieldLength;
        }
    }
    // Checking the column against one row is enough for all of them, because the full run of rows
    // was measured against the file above.
    if (column < 0 || column + columnLength > recordLength)
        throw ConvertError::shapefile(QStringLiteral("the .dbf has no tzid field"));

    QStringList names;
    names.reserve(qsizetype(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t field = headerLength + i * recordLength + column;
        const QString name = trimmedBlanks(
            QString::fromUtf8(reinterpret_cast<const char*>(at(dbf, field)), qsizetype(columnLength)));
        // One bad name, an empty one included, rejects the whole table, so a returned list has one
        // entry for each row.
        if (!RulesFolder::isSafeName(name))
            throw ConvertError::shapefile(
                QStringLiteral("a zone name is not one: \u201C") + name + QStringLiteral("\u201D"));
        names.append(name);
    }
    return names;
}

} // namespace vt::ShapefileRecords
