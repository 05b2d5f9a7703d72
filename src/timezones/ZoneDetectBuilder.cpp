/*
 * Builds a compact binary map from zone names and border rings. Coordinates become fixed-point
 * integers, and equal points share one index across all rings, which is how a border common to two
 * zones is recognised. Zones and rings are added first; the build then sorts the rings, encodes
 * them one after another and assembles header, boxes, metadata and data. The first ring to reach a
 * point owns it and records where its encoding ends, so later rings can refer back to that stretch
 * instead of repeating it.
 */
#include "timezones/ZoneDetectBuilder.h"

#include "timezones/ZoneDetectCoding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace vt {

namespace {

// Writes the length in bytes, not characters, then each byte with its top bit flipped: "E", 0x45,
// is stored as 0xC5.
void appendInlineString(std::string& out, const QByteArray& utf8)
{
    ZoneDetectBuilder::varint(out, std::uint64_t(utf8.size()));
    for (const char c : utf8)
        out.push_back(static_cast<char>(static_cast<unsigned char>(c) ^ 0x80));
}

} // namespace

ZoneDetectBuilder::BuildError::BuildError(Kind kind, const QString& string)
    : m_kind(kind)
    , m_string(string)
{
    m_what = description().toStdString();
}

QString ZoneDetectBuilder::BuildError::description() const
{
    switch (m_kind) {
    case Kind::stringTooLong:
        return QStringLiteral("the name \u201C") + m_string + QStringLiteral("\u201D is too long");
    case Kind::zeroPoint:
        return QStringLiteral("a point at exactly 0,0 cannot be stored (ZoneDetect\u2019s rule)");
    case Kind::overflow:
        return QStringLiteral("a coordinate is out of range");
    case Kind::tooManyPoints:
        break;
    }
    return QStringLiteral("the map has too many points");
}

// Writes the deltas of a path, merging steps that continue in exactly the
// same direction into one. Exact collinearity keeps every ring's shape as
// given, so a border walked in either direction yields the same line.
class ZoneDetectBuilder::DeltaWriter {
public:
    DeltaWriter(const ZoneDetectBuilder& builder, std::string& out)
        : m_b(builder)
        , m_out(out)
    {
    }

    // Moves to `to`; true when this step was not merged into the previous one.
    bool step(std::int32_t from, std::int32_t to)
    {
        const std::int64_t dLat = m_b.m_pLat[std::size_t(to)] - m_b.m_pLat[std::size_t(from)];
        const std::int64_t dLon = m_b.m_pLon[std::size_t(to)] - m_b.m_pLon[std::size_t(from)];
        // Equal cross products mean the two steps are parallel, and the sign tests rule out a
        // reversal. After (1,2), a step (2,4) merges into (3,6), while (-1,-2) is parallel but
        // starts a new line. Coordinates stay below 2^31 in magnitude, so a difference can
        // approach 2^32 and a product 2^64, which is why 128 bits are used.
        const bool merge = (m_rLat != 0 || m_rLon != 0) && signsAgree(dLat, m_rLat)
            && signsAgree(dLon, m_rLon) && __int128(m_rLat) * dLon == __int128(m_rLon) * dLat;
        m_rLat = dLat;
        m_rLon = dLon;
        if (merge) {
            m_pendingLat += dLat;
            m_pendingLon += dLon;
            return false;
        }
        // Writes the finished line up to `from`, so on a true return the output ends exactly where
        // that point is reached. The ring encoder relies on this when it records offsets.
        flush();
        m_pendingLat = dLat;
        m_pendingLon = dLon;
        return true;
    }

    // Must be called after the last step, or the pending line is lost. A zero delta writes
    // nothing, because a zero in the data introduces a reference or the end of a ring.
    void flush()
    {
        if (m_pendingLat != 0 || m_pendingLon != 0)
            varint(m_out, pointTo64(m_pendingLat, m_pendingLon));
        m_pendingLat = 0;
        m_pendingLon = 0;
    }

private:
    static bool signsAgree(std::int64_t d, std::int64_t r)
    {
        return d > 0 ? r >= 0 : (d < 0 ? r <= 0 : true);
    }

    const ZoneDetectBuilder& m_b;
    std::string& m_out;
    std::int64_t m_pendingLat = 0;
    std::int64_t m_pendingLon = 0;
    std::int64_t m_rLat = 0;
    std::int64_t m_rLon = 0;
};

ZoneDetectBuilder::ZoneDetectBuilder(int precision, const QString& notice, const QStringList& fieldNames)
    : m_precision(precision)
    , m_notice(notice)
    , m_fieldNames(fieldNames)
{
}

// Splits at the first slash only and keeps it in the prefix, so that zones of one region share a
// string: "America/Argentina/Salta" becomes "America/" and "Argentina/Salta". A name without a
// slash gets an empty second part. The list order fixes the record numbers that rings use.
void ZoneDetectBuilder::setZones(const QStringList& names)
{
    m_metadata.clear();
    m_metadata.reserve(std::size_t(names.size()));
    for (const QString& name : names) {
        const qsizetype slash = name.indexOf(QLatin1Char('/'));
        if (slash < 0)
            m_metadata.push_back({ name, QString() });
        else
            m_metadata.push_back({ name.left(slash + 1), name.mid(slash + 1) });
    }
}

void ZoneDetectBuilder::varint(std::string& out, std::uint64_t value)
{
    ZoneDetectCoding::appendVarint(out, value);
}

std::uint64_t ZoneDetectBuilder::pointTo64(std::int64_t lat, std::int64_t lon)
{
    if (lat == 0 && lon == 0)
        throw BuildError(BuildError::Kind::zeroPoint);
    // Each value must fit 32 bits together with its sign, so 2147483647 passes and 2147483648
    // throws. The same limit holds for positions and for merged deltas, as both are packed here.
    const auto limit = std::int64_t(1) << 31;
    if (lat >= limit || lat <= -limit || lon >= limit || lon <= -limit)
        throw BuildError(BuildError::Kind::overflow);
    const std::uint64_t a = ZoneDetectCoding::signMagnitude(lat);
    const std::uint64_t b = ZoneDetectCoding::signMagnitude(lon);
    return ZoneDetectCoding::interleave(std::uint32_t(a), std::uint32_t(b));
}

// Returns the existing index when the fixed-point position is already known, so nearly equal
// inputs may become one point. The per-point vectors grow together and must keep equal lengths,
// since one index addresses them all.
std::int32_t ZoneDetectBuilder::point(double latDegrees, double lonDegrees)
{
    // NaN would slip through both range comparisons, so finiteness is tested separately.
    if (!std::isfinite(latDegrees) || !std::isfinite(lonDegrees) || std::fabs(latDegrees) > 90
        || std::fabs(lonDegrees) > 180)
        throw BuildError(BuildError::Kind::overflow);
    const std::int64_t lat = ZoneDetectCoding::toFixed(latDegrees, 90, m_precision);
    const std::int64_t lon = ZoneDetectCoding::toFixed(lonDegrees, 180, m_precision);
    const std::uint64_t key = pointTo64(lat, lon);
    const auto found = m_pointByKey.find(key);
    if (found != m_pointByKey.end())
        return found->second;
    if (m_pLat.size() >= std::size_t(std::numeric_limits<std::int32_t>::max()))
        throw BuildError(BuildError::Kind::tooManyPoints);
    const auto index = std::int32_t(m_pLat.size());
    m_pLat.push_back(lat);
    m_pLon.push_back(lon);
    m_pKey.push_back(key);
    // A parent of -1 means that no ring owns the point yet.
    m_pParent.push_back(-1);
    m_pIndex.push_back(0);
    m_pEncoded.push_back(false);
    m_pOffset.push_back(0);
    m_pointByKey.emplace(key, index);
    return index;
}

void ZoneDetectBuilder::addRing(std::int32_t zoneRecord, const std::vector<std::pair<double, double>>& latLon)
{
    Polygon polygon;
    polygon.meta = zoneRecord;
    for (const auto& [lat, lon] : latLon) {
        const std::int32_t index = point(lat, lon);
        const std::int64_t pLat = m_pLat[std::size_t(index)];
        const std::int64_t pLon = m_pLon[std::size_t(index)];
        if (polygon.points.empty()) {
            polygon.minLat = polygon.maxLat = pLat;
            polygon.minLon = polygon.maxLon = pLon;
        } else {
            polygon.minLat = std::min(polygon.minLat, pLat);
            polygon.maxLat = std::max(polygon.maxLat, pLat);
            polygon.minLon = std::min(polygon.minLon, pLon);
            polygon.maxLon = std::max(polygon.maxLon, pLon);
        }
        // Neighbours that fall on the same stored point are kept once, as the step between them
        // would be zero.
        if (polygon.points.empty() || polygon.points.back() != index)
            polygon.points.push_back(index);
    }
    // Empty rings are dropped here because the encoder reads the first point unconditionally.
    if (!polygon.points.empty())
        m_polygons.push_back(std::move(polygon));
}

void ZoneDetectBuilder::writePlain(const Segment& run, std::string& out) const
{
    DeltaWriter writer(*this, out);
    std::int32_t previous = run.prev;
    for (const std::int32_t p : run.points) {
        writer.step(previous, p);
        previous = p;
    }
    writer.flush();
}

// Finds the first and last points of the run that have a recorded offset, walks plainly to the
// first, refers to the owner's bytes between them, and walks plainly on from the last. Returns
// false with nothing written if no point has an offset. Points inside a merged straight line have
// none, so a run's ends may need plain steps.
bool ZoneDetectBuilder::encodeReference(const Segment& run, std::string& out) const
{
    std::size_t i = run.points.size();
    std::size_t j = 0;
    for (std::size_t k = 0; k < run.points.size(); ++k) {
        if (m_pEncoded[std::size_t(run.points[k])]) {
            if (i == run.points.size())
                i = k;
            j = k;
        }
    }
    if (i == run.points.size())
        return false;
    {
        DeltaWriter writer(*this, out);
        std::int32_t previous = run.prev;
        for (std::size_t k = 0; k <= i; ++k) {
            writer.step(previous, run.points[k]);
            previous = run.points[k];
        }
        writer.flush();
    }
    // The markers 0 and 1 introduce a reference. Its length is signed because the border may be
    // walked against the owner's direction: from offset 120 to 80 gives -40. With a single marked
    // point there is no stretch to refer to.
    if (i != j) {
        const std::uint64_t from = m_pOffset[std::size_t(run.points[i])];
        const std::uint64_t to = m_pOffset[std::size_t(run.points[j])];
        varint(out, 0);
        varint(out, 1);
        varint(out, from);
        varint(out, ZoneDetectCoding::signMagnitude(std::int64_t(to) - std::int64_t(from)));
    }
    DeltaWriter writer(*this, out);
    std::int32_t previous = run.points[j];
    for (std::size_t k = j + 1; k < run.points.size(); ++k) {
        writer.step(previous, run.points[k]);
        previous = run.points[k];
    }
    writer.flush();
    return true;
}

void ZoneDetectBuilder::encodePolygon(std::int32_t index, std::string& data)
{
    const std::vector<std::int32_t>& points = m_polygons[std::size_t(index)].points;
    const std::size_t count = points.size();
    varint(data, m_pKey[std::size_t(points[0])]);
    if (count < 3) {
        varint(data, 0);
        varint(data, 0);
        return;
    }
    // The first point is stored whole and the closing one is left out: a ring A, B, C, A of four
    // points writes A, then steps to B and C.
    const std::size_t last = count - 2;
    for (std::size_t pos = 1; pos <= last; ++pos) {
        const auto p = std::size_t(points[pos]);
        // Ownership is settled for the whole ring before runs are formed. A point keeps its first
        // owner and its first position there.
        if (m_pParent[p] == -1) {
            m_pParent[p] = index;
            m_pIndex[p] = std::int32_t(pos);
        }
    }

    std::vector<Segment> runs;
    for (std::size_t pos = 1; pos <= last; ++pos) {
        const std::int32_t p = points[pos];
        if (!runs.empty()) {
            Segment& run = runs.back();
            const std::int32_t before = run.points.back();
            const std::int64_t diff = std::int64_t(m_pIndex[std::size_t(p)]) - m_pIndex[std::size_t(before)];
            // A run follows its owner's positions one by one in a single direction, which its
            // second point fixes. Positions 7, 6, 5 form one run with step -1; a following 9
            // starts another.
            const bool continues = m_pParent[std::size_t(p)] == run.parent
                && (run.step == 0 ? (diff == 1 || diff == -1) : diff == run.step);
            if (continues) {
                if (run.step == 0)
                    run.step = int(diff);
                run.points.push_back(p);
                continue;
            }
        }
        Segment run;
        run.points.push_back(p);
        run.prev = points[pos - 1];
        run.parent = m_pParent[std::size_t(p)];
        run.startPosition = pos;
        runs.push_back(std::move(run));
    }

    // Only the occurrence that claimed a point may mark it: a ring that
    // passes a point twice must not move the offset others replay from.
    auto mark = [&](std::int32_t p, std::size_t position) {
        if (m_pParent[std::size_t(p)] == index && std::size_t(m_pIndex[std::size_t(p)]) == position) {
            m_pEncoded[std::size_t(p)] = true;
            m_pOffset[std::size_t(p)] = data.size();
        }
    };

    for (const Segment& run : runs) {
        if (run.parent == index) {
            DeltaWriter writer(*this, data);
            std::int32_t previous = run.prev;
            std::size_t previousPosition = run.startPosition - 1;
            for (std::size_t k = 0; k < run.points.size(); ++k) {
                // A true result means the line ending at `previous` has just been written, so that
                // point, not the new one, gets the current offset.
                if (writer.step(previous, run.points[k]))
                    mark(previous, previousPosition);
                previous = run.points[k];
                previousPosition = run.startPosition + k;
            }
            writer.flush();
            mark(previous, previousPosition);
        } else {
            std::string plain;
            writePlain(run, plain);
            std::string reference;
            // Any other owner is an earlier ring, so its offsets are already final. The reference
            // is used only when strictly shorter than the plain form.
            if (encodeReference(run, reference) && reference.size() < plain.size())
                data += reference;
            else
                data += plain;
        }
    }
    varint(data, 0);
    varint(data, 0);
}

std::string ZoneDetectBuilder::build()
{
    // Sorting must come before encoding, because points store their owner as an index into this
    // list. Being stable, it keeps rings with equal southern edges in the order they were added.
    std::stable_sort(m_polygons.begin(), m_polygons.end(),
        [](const Polygon& a, const Polygon& b) { return a.minLat < b.minLat; });

    std::string data;
    for (std::size_t i = 0; i < m_polygons.size(); ++i) {
        m_polygons[i].fileIndex = data.size();
        encodePolygon(std::int32_t(i), data);
    }

    std::string metadata;
    std::vector<std::uint64_t> recordOffsets;
    std::unordered_map<std::string, std::uint64_t> written;
    for (const QStringList& record : m_metadata) {
        recordOffsets.push_back(metadata.size());
        for (const QString& string : record) {
            const QByteArray utf8 = string.toUtf8();
            // Values below 256 are lengths and larger ones point back to an earlier string, so a
            // length of 256 would be misread.
            if (utf8.size() > 255)
                throw BuildError(BuildError::Kind::stringTooLong, string);
            const std::string key = utf8.toStdString();
            const auto found = written.find(key);
            if (found != written.end()) {
                // The offset is relative to the start of the metadata: a repeat of its very first
                // string is written as 256.
                varint(metadata, 256 + found->second);
            } else {
                written.emplace(key, metadata.size());
                appendInlineString(metadata, utf8);
            }
        }
    }

    std::string boxes;
    std::int64_t previousMeta = 0;
    std::uint64_t previousData = 0;
    for (const Polygon& polygon : m_polygons) {
        // Rings carry a record number, while the file needs that record's byte offset. A number
        // outside the list yields offset 0.
        const auto meta = polygon.meta >= 0 && std::size_t(polygon.meta) < recordOffsets.size()
            ? std::int64_t(recordOffsets[std::size_t(polygon.meta)])
            : 0;
        varint(boxes, ZoneDetectCoding::signMagnitude(polygon.minLat));
        varint(boxes, ZoneDetectCoding::signMagnitude(polygon.minLon));
        varint(boxes, ZoneDetectCoding::signMagnitude(polygon.maxLat));
        varint(boxes, ZoneDetectCoding::signMagnitude(polygon.maxLon));
        // Both offsets are stored as differences from the previous ring. Metadata offsets 0, 30,
        // 12 give 0, 30, -18 and so need a sign; data offsets only grow, since rings were encoded
        // in this same order.
        varint(boxes, ZoneDetectCoding::signMagnitude(meta - previousMeta));
        varint(boxes, polygon.fileIndex - previousData);
        previousMeta = meta;
        previousData = polygon.fileIndex;
    }

    std::string out = "PLBT";
    out.push_back(1);
    out.push_back(static_cast<char>(m_precision));
    out.push_back(static_cast<char>(m_fieldNames.size()));
    for (const QString& field : m_fieldNames)
        appendInlineString(out, field.toUtf8());
    appendInlineString(out, m_notice.toUtf8());
    // The three lengths come before the sections, in the same order, so a reader can work out
    // where each one starts.
    varint(out, boxes.size());
    varint(out, metadata.size());
    varint(out, data.size());
    out += boxes;
    out += metadata;
    out += data;
    return out;
}

} // namespace vt
