#pragma once

#include <cstddef>
#include <cstdint>

namespace vt {

// The walking state of one polygon of a time-zone file: its points one by
// one, the replayed runs of shared borders included.
struct ZoneWalker {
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

    // The next point, the end of the ring, or a fault in the bytes.
    Step next();
    // Whether a decoded coordinate fits the walk's 32 bits.
    static bool fitsInt32(std::int64_t v);
};

} // namespace vt
