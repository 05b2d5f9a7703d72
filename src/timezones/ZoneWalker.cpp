#include "timezones/ZoneWalker.h"

#include "timezones/TimeZoneMap.h"
#include "timezones/ZoneDetectCoding.h"

#include <limits>
#include <optional>

namespace vt {

namespace {

using ZoneDetectCoding::fromSignMagnitude;
using ZoneDetectCoding::readVarint;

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

} // namespace

bool ZoneWalker::fitsInt32(std::int64_t v)
{
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

ZoneWalker::Step ZoneWalker::next()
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
                if (refStart < dataOffset || refStart >= length || refEnd < dataOffset - 1 || refEnd > length)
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

} // namespace vt
