/*
 * Each builder returns a whole file as a QByteArray, appended field by field through the put
 * helpers, which fix the byte order whatever the host. Rings pass through polygonContent and
 * shpFromContents to become a .shp, names through dbf to become the table beside it, and zip packs
 * byte arrays into an archive. Record i of a shapefile belongs with row i of its table, so callers
 * must give both lists in the same order. Arguments are not checked, which lets tests build
 * malformed files as well.
 */
#pragma once

// Small shapefiles, tables and zip archives written byte by byte for the
// boundary-map tests.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace vt::test {

using LatLon = std::pair<double, double>;
using Ring = std::vector<LatLon>;
// A shapefile record: its rings; none for a null record.
using ShapeRecord = std::vector<Ring>;

inline void putLE32(QByteArray& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

inline void putLE16(QByteArray& out, std::uint16_t v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

inline void putBE32(QByteArray& out, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

inline void putDouble(QByteArray& out, double d)
{
    // The bits are copied, not cast, which keeps the access defined; 1.0 is written as six zero
    // bytes, F0, 3F.
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    for (int i = 0; i < 8; ++i)
        out.append(char((bits >> (8 * i)) & 0xFF));
}

// A clockwise rectangle (the shapefile's outer-ring direction), closed.
inline Ring rectangle(double lat0, double lon0, double lat1, double lon1)
{
    // Clockwise as long as lat0 < lat1 and lon0 < lon1: north, east, south, then back west.
    // Swapping one pair of bounds turns the direction round.
    return { { lat0, lon0 }, { lat1, lon0 }, { lat1, lon1 }, { lat0, lon1 }, { lat0, lon0 } };
}

// A closed clockwise ring comes back closed and counter-clockwise, the direction of a hole.
inline Ring reversed(Ring ring)
{
    return Ring(ring.rbegin(), ring.rend());
}

// A polygon record's content (shape type 5).
inline QByteArray polygonContent(const ShapeRecord& rings, std::int32_t type = 5)
{
    QByteArray c;
    putLE32(c, std::uint32_t(type));
    // The bounding box is four zeros, so extents have to come from the points.
    for (int i = 0; i < 4; ++i)
        putDouble(c, 0);
    std::uint32_t points = 0;
    for (const Ring& r : rings)
        points += std::uint32_t(r.size());
    putLE32(c, std::uint32_t(rings.size()));
    putLE32(c, points);
    std::uint32_t start = 0;
    for (const Ring& r : rings) {
        // Index of the ring's first point in the shared list: rings of 5 and 4 points give 0 and
        // 5.
        putLE32(c, start);
        start += std::uint32_t(r.size());
    }
    for (const Ring& r : rings) {
        for (const auto& [lat, lon] : r) {
            // The file wants x before y, so longitude goes first.
            putDouble(c, lon);
            putDouble(c, lat);
        }
    }
    return c;
}

// A .shp file of the given record contents (one content per record).
inline QByteArray shpFromContents(const std::vector<QByteArray>& contents)
{
    QByteArray body;
    std::uint32_t number = 1;
    for (const QByteArray& c : contents) {
        putBE32(body, number++);
        // The length counts 16-bit words, without the record header: a null record's 4 bytes are
        // written as 2.
        putBE32(body, std::uint32_t(c.size() / 2));
        body += c;
    }
    QByteArray out;
    putBE32(out, 9994);
    for (int i = 0; i < 5; ++i)
        putBE32(out, 0);
    // Also in 16-bit words, with the 100-byte header: a single null record makes (100 + 12) / 2 =
    // 56.
    putBE32(out, std::uint32_t((100 + body.size()) / 2));
    putLE32(out, 1000);
    putLE32(out, 5);
    for (int i = 0; i < 8; ++i)
        putDouble(out, 0);
    return out + body;
}

// An empty record becomes a null shape instead of being dropped, so later records stay in step
// with the table's rows.
inline QByteArray shp(const std::vector<ShapeRecord>& records)
{
    std::vector<QByteArray> contents;
    for (const ShapeRecord& r : records) {
        if (r.empty()) {
            QByteArray null;
            putLE32(null, 0);
            contents.push_back(null);
        } else {
            contents.push_back(polygonContent(r));
        }
    }
    return shpFromContents(contents);
}

// The length is a column width in bytes and is stored in one byte, so it must not exceed 255.
struct DbfField {
    QByteArray name;
    int length;
};

// A dBASE table; each row holds one value per field.
inline QByteArray dbf(const std::vector<DbfField>& fields, const std::vector<QStringList>& rows)
{
    // The extra byte is the deletion flag in front of each row.
    int recordLength = 1;
    for (const DbfField& f : fields)
        recordLength += f.length;
    QByteArray out;
    out.append(char(3));
    out.append(char(124));
    out.append(char(1));
    out.append(char(1));
    putLE32(out, std::uint32_t(rows.size()));
    putLE16(out, std::uint16_t(32 + 32 * fields.size() + 1));
    putLE16(out, std::uint16_t(recordLength));
    out.append(QByteArray(20, '\0'));
    for (const DbfField& f : fields) {
        QByteArray d = f.name.left(11);
        d.append(QByteArray(11 - d.size(), '\0'));
        d.append('C');
        d.append(QByteArray(4, '\0'));
        d.append(char(f.length));
        d.append(QByteArray(15, '\0'));
        out += d;
    }
    out.append(char(0x0D));
    for (const QStringList& row : rows) {
        out.append(' ');
        for (std::size_t k = 0; k < fields.size(); ++k) {
            // A missing value gives a column of spaces; a long one is cut by bytes, not
            // characters.
            QByteArray v = row.value(qsizetype(k)).toUtf8().left(fields[k].length);
            v.append(QByteArray(fields[k].length - v.size(), ' '));
            out += v;
        }
    }
    out.append(char(0x1A));
    return out;
}

// One row per name, in order. A small length truncates: 6 stores Europe/Paris as Europe.
inline QByteArray tzidDbf(const QStringList& names, int length = 64)
{
    std::vector<QStringList> rows;
    for (const QString& n : names)
        rows.push_back({ n });
    return dbf({ { "tzid", length } }, rows);
}

inline QByteArray rawDeflate(const QByteArray& data)
{
    z_stream s {};
    // Negative window bits give a bare deflate stream, without the zlib header and checksum, as
    // zip entries hold it.
    deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The worst-case size is reserved up front, so a single Z_FINISH call can take all the input.
    QByteArray out(int(deflateBound(&s, uLong(data.size()))), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(int(s.total_out));
    deflateEnd(&s);
    return out;
}

struct ZipEntry {
    QString name;
    QByteArray bytes;
    int method = 8; // 0 stored, 8 deflated, others written as stored bytes
    std::uint16_t flags = 0;
    std::int64_t statedSize = -1; // the size written in the directory, when not the real one
};

// A zip archive; `comment` goes after the end record.
inline QByteArray zip(const std::vector<ZipEntry>& entries, const QByteArray& comment = {})
{
    QByteArray out;
    QByteArray directory;
    for (const ZipEntry& e : entries) {
        const QByteArray name = e.name.toUtf8();
        const QByteArray stored = e.method == 8 ? rawDeflate(e.bytes) : e.bytes;
        // Written in both headers as the uncompressed size, while the compressed size stays the
        // real one. Any value from 0 up overrides.
        const auto size = std::uint32_t(e.statedSize >= 0 ? e.statedSize : e.bytes.size());
        const auto offset = std::uint32_t(out.size());
        putLE32(out, 0x04034b50);
        putLE16(out, 20);
        putLE16(out, e.flags);
        putLE16(out, std::uint16_t(e.method));
        // Time and date, then the CRC-32, are zeros; no checksum is computed.
        putLE32(out, 0);
        putLE32(out, 0);
        putLE32(out, std::uint32_t(stored.size()));
        putLE32(out, size);
        putLE16(out, std::uint16_t(name.size()));
        putLE16(out, 0);
        out += name;
        out += stored;
        putLE32(directory, 0x02014b50);
        putLE16(directory, 20);
        putLE16(directory, 20);
        putLE16(directory, e.flags);
        putLE16(directory, std::uint16_t(e.method));
        putLE32(directory, 0);
        putLE32(directory, 0);
        putLE32(directory, std::uint32_t(stored.size()));
        putLE32(directory, size);
        putLE16(directory, std::uint16_t(name.size()));
        putLE16(directory, 0);
        putLE16(directory, 0);
        putLE16(directory, 0);
        putLE16(directory, 0);
        putLE32(directory, 0);
        // Taken before the entry was appended, so it points at the local header.
        putLE32(directory, offset);
        directory += name;
    }
    const auto directoryOffset = std::uint32_t(out.size());
    out += directory;
    putLE32(out, 0x06054b50);
    putLE16(out, 0);
    putLE16(out, 0);
    putLE16(out, std::uint16_t(entries.size()));
    putLE16(out, std::uint16_t(entries.size()));
    putLE32(out, std::uint32_t(directory.size()));
    putLE32(out, directoryOffset);
    putLE16(out, std::uint16_t(comment.size()));
    return out + comment;
}

// Degrees that convert to exactly the given fixed-point value at precision 21.
inline double latOf(std::int64_t fixed)
{
    // The half step aims at the middle of a cell, so rounding cannot tip the value into a
    // neighbour: -3 becomes -3.5 steps, and cutting the fraction toward zero gives -3 again.
    return (double(fixed) + (fixed >= 0 ? 0.5 : -0.5)) * 90.0 / 1048576.0;
}

inline double lonOf(std::int64_t fixed)
{
    return (double(fixed) + (fixed >= 0 ? 0.5 : -0.5)) * 180.0 / 1048576.0;
}

} // namespace vt::test
