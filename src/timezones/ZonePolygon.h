#pragma once

#include "timezones/TimeZoneMap.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vt {

struct ZoneWalker;

// A decoded polygon: its points as the walk gives them (the closing point
// included), as offsets from its lowest corner when they fit in 16 bits, and
// its edges (by first point) by strips of latitude from its lowest point: a
// target meets only the edges of its strip.
struct ZonePolygon {
    using Hit = TimeZoneMap::Hit;

    bool walk = false; // damaged, out of range or over the budget: tested from the bytes
    std::size_t count = 0;
    std::int32_t baseLat = 0;
    std::int32_t baseLon = 0;
    std::vector<std::int32_t> wide;
    std::vector<std::uint16_t> narrow;
    std::vector<std::uint32_t> stripStarts; // one more than the strips
    std::vector<std::uint32_t> wideEdges;
    std::vector<std::uint16_t> narrowEdges;

    std::int32_t lat(std::size_t k) const { return narrow.empty() ? wide[2 * k] : baseLat + narrow[2 * k]; }
    std::int32_t lon(std::size_t k) const
    {
        return narrow.empty() ? wide[2 * k + 1] : baseLon + narrow[2 * k + 1];
    }

    Hit hit(std::int32_t lat, std::int32_t lon, int shift) const;

    // The polygon the walker starts at, its points taken from `budget` whole
    // (else, as when damaged or out of range, it is walked from its bytes).
    static std::unique_ptr<ZonePolygon> decode(
        ZoneWalker walker, std::atomic<std::int64_t>& budget, int stripShift);
};

} // namespace vt
