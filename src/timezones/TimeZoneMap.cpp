#include "timezones/TimeZoneMap.h"

#include "timezones/ZoneDetectCoding.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vt {

namespace {

using ZoneDetectCoding::fromSignMagnitude;
using ZoneDetectCoding::readVarint;

bool fitsInt32(std::int64_t v)
{
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

// Reads the varint that ends at byte p and moves p to the byte before its start.
std::optional<std::uint64_t> readVarintBackward(const std::uint8_t* bytes, std::size_t size, std::int64_t& p)
{
    if (p < 1 || static_cast<std::uint64_t>(p) >= size || (bytes[p] & 0x80))
        return std::nullopt;
    std::int64_t start = p;
    while (start > 0 && (bytes[start - 1] & 0x80)) {
        --start;
        if (p - start >= 10)
            return std::nullopt; // longer than any varint
    }
    if (start < 1)
        return std::nullopt;
    std::int64_t at = start;
    const auto value = readVarint(bytes, size, at);
    if (!value)
        return std::nullopt;
    p = start - 1;
    return value;
}

// The walking state of one polygon.
struct Walker {
    const std::uint8_t* bytes;
    std::size_t size;
    std::int64_t dataOffset;
    std::int64_t position;
    int done = 0;
    bool first = true;
    std::int64_t refStart = 0;
    std::int64_t refEnd = 0;
    int refDirection = 0;
    std::int32_t lat = 0;
    std::int32_t lon = 0;
    std::int32_t firstLat = 0;
    std::int32_t firstLon = 0;
    std::int64_t steps = 0;

    enum Step { damaged, end, point };

    Step next()
    {
        if (done == 2)
            return end;
        for (;;) {
            if (++steps > TimeZoneMap::maxWalkSteps)
                return damaged;
            std::uint64_t key = 0;
            bool finished = false;
            if (refDirection == 0) {
                const auto value = readVarint(bytes, size, position);
                if (!value)
                    return damaged;
                if (*value == 0) {
                    const auto marker = readVarint(bytes, size, position);
                    if (!marker)
                        return damaged;
                    if (*marker == 0) {
                        lat = firstLat;
                        lon = firstLon;
                        done = 2;
                        return point;
                    }
                    if (*marker != 1)
                        return damaged;
                    const auto start = readVarint(bytes, size, position);
                    if (!start)
                        return damaged;
                    const auto diffRaw = readVarint(bytes, size, position);
                    if (!diffRaw)
                        return damaged;
                    const std::int64_t diff = fromSignMagnitude(*diffRaw);
                    const auto length = static_cast<std::int64_t>(size);
                    if (length == 0 || *start >= static_cast<std::uint64_t>(length) || diff >= length
                        || -diff >= length)
                        return damaged;
                    refStart = dataOffset + static_cast<std::int64_t>(*start);
                    refEnd = refStart + diff;
                    refDirection = diff > 0 ? 1 : (diff < 0 ? -1 : 0);
                    if (diff < 0) {
                        --refStart;
                        --refEnd;
                    }
                    if (refStart < dataOffset || refStart >= length || refEnd < dataOffset - 1
                        || refEnd > length)
                        return damaged;
                    continue; // the first replayed delta, or the polygon's own bytes again
                }
                key = *value;
            } else if (refDirection > 0) {
                const auto value = readVarint(bytes, size, refStart);
                if (!value || *value == 0)
                    return damaged;
                key = *value;
                finished = refStart >= refEnd;
            } else {
                const auto value = readVarintBackward(bytes, size, refStart);
                if (!value || *value == 0)
                    return damaged;
                key = *value;
                finished = refStart <= refEnd;
            }
            std::int64_t dLat = fromSignMagnitude(ZoneDetectCoding::evenBits(key));
            std::int64_t dLon = fromSignMagnitude(ZoneDetectCoding::oddBits(key));
            if (refDirection < 0) {
                dLat = -dLat;
                dLon = -dLon;
            }
            const std::int64_t newLat = std::int64_t(lat) + dLat;
            const std::int64_t newLon = std::int64_t(lon) + dLon;
            if (!fitsInt32(newLat) || !fitsInt32(newLon))
                return damaged;
            lat = static_cast<std::int32_t>(newLat);
            lon = static_cast<std::int32_t>(newLon);
            if (first) {
                firstLat = lat;
                firstLon = lon;
            }
            first = false;
            if (finished)
                refDirection = 0;
            return point;
        }
    }
};

int quadrant(std::int32_t pLat, std::int32_t pLon, std::int32_t lat, std::int32_t lon)
{
    if (pLat >= lat)
        return pLon >= lon ? 0 : 1;
    return pLon >= lon ? 3 : 2;
}

} // namespace

std::optional<TimeZoneMap::Hit> TimeZoneMap::hit(int raw)
{
    if (raw < 0 || raw > 4)
        return std::nullopt;
    return static_cast<Hit>(raw);
}

std::shared_ptr<const TimeZoneMap> TimeZoneMap::fromData(const QByteArray& data)
{
    std::shared_ptr<TimeZoneMap> map(new TimeZoneMap);
    map->m_bytes = data;
    if (!map->load())
        return nullptr;
    return map;
}

std::shared_ptr<const TimeZoneMap> TimeZoneMap::fromFile(const QString& path)
{
    QFileInfo info(path);
    if (!info.exists() || !info.isFile() || info.size() > maxFileSize)
        return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // One read of at most the limit plus a byte: a file that grew meanwhile is refused.
    QByteArray bytes = file.read(maxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return nullptr;
    return fromData(bytes);
}

std::optional<QString> TimeZoneMap::readString(std::int64_t& pos, bool allowReference) const
{
    const auto size = static_cast<std::size_t>(m_bytes.size());
    const auto length = readVarint(bytes(), size, pos);
    if (!length)
        return std::nullopt;
    std::uint64_t count = *length;
    std::int64_t at = pos;
    const bool inline_ = count < 256;
    if (!inline_) {
        if (!allowReference)
            return std::nullopt;
        const std::uint64_t offset = count - 256;
        if (offset >= size)
            return std::nullopt;
        at = m_metadataOffset + static_cast<std::int64_t>(offset);
        const auto referenced = readVarint(bytes(), size, at);
        if (!referenced || *referenced > 256)
            return std::nullopt;
        count = *referenced;
    }
    if (static_cast<std::uint64_t>(at) > size || count > size - static_cast<std::uint64_t>(at))
        return std::nullopt;
    QByteArray raw(static_cast<qsizetype>(count), Qt::Uninitialized);
    for (std::uint64_t i = 0; i < count; ++i)
        raw[qsizetype(i)] = static_cast<char>(bytes()[at + static_cast<std::int64_t>(i)] ^ 0x80);
    if (inline_)
        pos += static_cast<std::int64_t>(count);
    return QString::fromUtf8(raw);
}

bool TimeZoneMap::load()
{
    const qint64 length = m_bytes.size();
    if (length < minFileSize || length > maxFileSize)
        return false;
    const std::uint8_t* b = bytes();
    const auto size = static_cast<std::size_t>(length);
    if (b[0] != 'P' || b[1] != 'L' || b[2] != 'B')
        return false;
    if (b[3] != 'T' || b[4] != 1)
        return false;
    if (b[5] < 8 || b[5] > 30)
        return false;
    if (b[6] < 1 || b[6] > 16)
        return false;
    m_precision = b[5];
    const int fieldCount = b[6];

    std::int64_t pos = 7;
    for (int i = 0; i < fieldCount; ++i) {
        const auto field = readString(pos, false);
        if (!field)
            return false;
        m_fieldNames.append(*field);
    }
    const auto notice = readString(pos, false);
    if (!notice)
        return false;
    m_notice = *notice;
    std::uint64_t sizes[3];
    for (auto& s : sizes) {
        const auto value = readVarint(b, size, pos);
        if (!value || *value >= static_cast<std::uint64_t>(length))
            return false;
        s = *value;
    }
    const std::int64_t headerEnd = pos;
    if (headerEnd + std::int64_t(sizes[0] + sizes[1] + sizes[2]) != length)
        return false;
    m_metadataOffset = headerEnd + std::int64_t(sizes[0]);
    m_metadataSize = std::int64_t(sizes[1]);
    m_dataOffset = m_metadataOffset + m_metadataSize;
    const auto dataSize = std::int64_t(sizes[2]);

    std::int64_t meta = 0;
    std::int64_t data = 0;
    while (pos < m_metadataOffset) {
        std::int64_t coords[4];
        for (auto& c : coords) {
            const auto value = readVarint(b, size, pos);
            if (!value)
                return false;
            c = fromSignMagnitude(*value);
            if (!fitsInt32(c))
                return false;
        }
        const auto metaDelta = readVarint(b, size, pos);
        const auto dataDelta = readVarint(b, size, pos);
        if (!metaDelta || !dataDelta)
            return false;
        const std::int64_t dm = fromSignMagnitude(*metaDelta);
        if (dm >= m_metadataSize || -dm >= m_metadataSize)
            return false;
        meta += dm;
        if (*dataDelta >= static_cast<std::uint64_t>(dataSize))
            return false;
        data += std::int64_t(*dataDelta);
        if (meta < 0 || meta >= m_metadataSize || data < 0 || data >= dataSize)
            return false;
        m_boxes.push_back({ std::int32_t(coords[0]), std::int32_t(coords[1]), std::int32_t(coords[2]),
            std::int32_t(coords[3]), meta, data });
    }
    if (pos != m_metadataOffset || m_boxes.empty())
        return false;

    // Latitude bands, only over boxes in minLat order (what the early stop relies on).
    const bool sorted = std::is_sorted(
        m_boxes.begin(), m_boxes.end(), [](const Box& a, const Box& b) { return a.minLat < b.minLat; });
    if (sorted) {
        const std::int64_t half = std::int64_t(1) << (m_precision - 1);
        m_bandLow = -half;
        m_bandShift = std::max(0, m_precision + 1 - 12);
        const std::size_t bandCount = std::size_t((2 * half) >> m_bandShift) + 1;
        std::vector<std::vector<std::uint32_t>> bands(bandCount);
        const std::size_t budget = 16 * m_boxes.size() + 65536;
        std::size_t entries = 0;
        bool fits = true;
        for (std::size_t i = 0; i < m_boxes.size() && fits; ++i) {
            const Box& box = m_boxes[i];
            const std::int64_t lo = std::max<std::int64_t>(box.minLat, -half);
            const std::int64_t hi = std::min<std::int64_t>(box.maxLat, half);
            if (lo > hi)
                continue;
            const std::size_t first = std::size_t((lo - m_bandLow) >> m_bandShift);
            const std::size_t last = std::size_t((hi - m_bandLow) >> m_bandShift);
            entries += last - first + 1;
            if (entries > budget) {
                fits = false;
                break;
            }
            for (std::size_t k = first; k <= last; ++k)
                bands[k].push_back(std::uint32_t(i));
        }
        if (fits)
            m_bands = std::move(bands);
    }
    return true;
}

std::optional<std::vector<std::pair<std::int32_t, std::int32_t>>> TimeZoneMap::points(const Box& box) const
{
    Walker walker { bytes(), std::size_t(m_bytes.size()), m_dataOffset, m_dataOffset + box.data };
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (;;) {
        const auto step = walker.next();
        if (step == Walker::damaged)
            return std::nullopt;
        if (step == Walker::end)
            return out;
        out.emplace_back(walker.lat, walker.lon);
    }
}

std::optional<TimeZoneMap::Hit> TimeZoneMap::pointInPolygon(
    const Box& box, std::int32_t lat, std::int32_t lon) const
{
    Walker walker { bytes(), std::size_t(m_bytes.size()), m_dataOffset, m_dataOffset + box.data };
    int winding = 0;
    bool havePrevious = false;
    int previousQuadrant = 0;
    std::int32_t previousLat = 0;
    std::int32_t previousLon = 0;
    for (;;) {
        const auto step = walker.next();
        if (step == Walker::damaged)
            return std::nullopt;
        if (step == Walker::end)
            break;
        const std::int32_t pLat = walker.lat;
        const std::int32_t pLon = walker.lon;
        if (pLat == lat && pLon == lon)
            return Hit::onVertex;
        const int q = quadrant(pLat, pLon, lat, lon);
        if (havePrevious) {
            bool jumped = false;
            if (q == previousQuadrant) {
            } else if (q == (previousQuadrant + 1) % 4) {
                ++winding;
            } else if ((q + 1) % 4 == previousQuadrant) {
                --winding;
            } else {
                jumped = true;
            }
            const bool straight = pLat == previousLat || pLon == previousLon;
            if (straight) {
                const bool inside = lat >= std::min(pLat, previousLat) && lat <= std::max(pLat, previousLat)
                    && lon >= std::min(pLon, previousLon) && lon <= std::max(pLon, previousLon);
                if (inside || jumped)
                    return Hit::onSegment;
            } else if (jumped) {
                const double a = (double(pLat) - double(previousLat)) / (double(pLon) - double(previousLon));
                const double x = (double(lat) - double(pLat) + a * double(pLon)) / a;
                if (double(lon) - 1 <= x && x <= double(lon) + 1)
                    return Hit::onSegment;
                const int s = double(lon) > x ? 2 : -2;
                if (pLat < lat)
                    winding += s;
                else
                    winding -= s;
            }
        }
        havePrevious = true;
        previousQuadrant = q;
        previousLat = pLat;
        previousLon = pLon;
    }
    switch (winding) {
    case -4:
        return Hit::inZone;
    case 4:
        return Hit::inExcluded;
    case 0:
        return Hit::notInZone;
    default:
        return Hit::onSegment;
    }
}

std::optional<QString> TimeZoneMap::name(std::int64_t meta) const
{
    std::int64_t pos = m_metadataOffset + meta;
    QString joined;
    for (int i = 0; i < std::min<int>(int(m_fieldNames.size()), 2); ++i) {
        const auto part = readString(pos, true);
        if (!part)
            return std::nullopt;
        joined += *part;
    }
    if (joined.isEmpty())
        return std::nullopt;
    return joined;
}

std::optional<QString> TimeZoneMap::zone(double latitude, double longitude) const
{
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90
        || std::fabs(longitude) > 180)
        return std::nullopt;
    const auto lat = std::int32_t(ZoneDetectCoding::toFixed(latitude, 90, m_precision));
    const auto lon = std::int32_t(ZoneDetectCoding::toFixed(longitude, 180, m_precision));

    struct Found {
        std::int64_t meta;
        Hit hit;
    };
    std::vector<Found> found;
    auto test = [&](const Box& box) -> bool {
        if (box.minLat <= lat && lat <= box.maxLat && box.minLon <= lon && lon <= box.maxLon) {
            const auto h = pointInPolygon(box, lat, lon);
            if (!h)
                return false;
            if (*h != Hit::notInZone)
                found.push_back({ box.meta, *h });
        }
        return true;
    };
    if (!m_bands.empty()) {
        const auto band = std::size_t((std::int64_t(lat) - m_bandLow) >> m_bandShift);
        for (const std::uint32_t i : m_bands[std::min(band, m_bands.size() - 1)]) {
            const Box& box = m_boxes[i];
            if (box.minLat > lat)
                break;
            if (!test(box))
                return std::nullopt;
        }
    } else {
        for (const Box& box : m_boxes) {
            if (box.minLat > lat)
                break;
            if (!test(box))
                return std::nullopt;
        }
    }

    std::optional<std::int64_t> firstTouching;
    std::vector<std::int64_t> seen;
    for (const Found& f : found) {
        if (std::find(seen.begin(), seen.end(), f.meta) != seen.end())
            continue;
        seen.push_back(f.meta);
        int count = 0;
        bool touching = false;
        for (const Found& g : found) {
            if (g.meta != f.meta)
                continue;
            if (g.hit == Hit::inZone)
                ++count;
            else if (g.hit == Hit::inExcluded)
                --count;
            else if (g.hit == Hit::onVertex || g.hit == Hit::onSegment)
                touching = true;
        }
        if (touching) {
            if (!firstTouching)
                firstTouching = f.meta;
            continue;
        }
        if (count > 0)
            return name(f.meta);
    }
    if (firstTouching)
        return name(*firstTouching);
    return std::nullopt;
}

std::optional<QSet<QString>> TimeZoneMap::zoneNames() const
{
    QSet<QString> names;
    QSet<std::int64_t> seen;
    for (const Box& box : m_boxes) {
        if (seen.contains(box.meta))
            continue;
        seen.insert(box.meta);
        const auto n = name(box.meta);
        if (!n)
            return std::nullopt;
        names.insert(*n);
    }
    return names;
}

} // namespace vt
