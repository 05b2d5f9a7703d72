/*
 * Turns a polygon's byte stream into a point array and an edge index by latitude strip, then tests
 * targets against one strip's edges. decode drains the walker, charges the shared budget, chooses
 * 16-bit or 32-bit storage and builds the index; hit reads the result. The shift passed to hit
 * must equal decode's stripShift, or the wrong edges are tested. Callers must look at walk first,
 * because such a polygon holds no points here.
 */
#include "timezones/ZonePolygon.h"

#include "timezones/ZoneEdges.h"
#include "timezones/ZoneWalker.h"

#include <algorithm>
#include <cstdlib>

namespace vt {

using namespace ZoneEdges;

namespace {

// Decoded points stay within this, so the side tests fit in 64 bits.
constexpr std::int32_t kCoordinateLimit = 1 << 29;

} // namespace

ZonePolygon::Hit ZonePolygon::hit(std::int32_t lat, std::int32_t lon, int shift) const
{
    if (count == 1)
        return this->lat(0) == lat && this->lon(0) == lon ? Hit::onVertex : Hit::notInZone;
    // Must precede the strip calculation, where a negative difference cast to size_t would become
    // a huge index.
    if (lat < baseLat)
        return Hit::notInZone; // below every point
    // With baseLat 100 and shift 4, latitude 137 gives 37 >> 4 = strip 2, whose edges lie from
    // stripStarts[2] up to stripStarts[3].
    const std::size_t strip = std::size_t((std::int64_t(lat) - baseLat) >> shift);
    if (strip + 1 >= stripStarts.size())
        return Hit::notInZone; // above every point
    const std::uint32_t from = stripStarts[strip];
    const std::uint32_t to = stripStarts[strip + 1];
    // Point width and edge index width are chosen independently in decode, so four combinations
    // can occur; the vector that is not empty tells which was used.
    if (!narrow.empty()) {
        const NarrowPoints at { narrow.data(), baseLat, baseLon };
        if (!narrowEdges.empty())
            return edgesHit(at, narrowEdges.data() + from, narrowEdges.data() + to, lat, lon);
        return edgesHit(at, wideEdges.data() + from, wideEdges.data() + to, lat, lon);
    }
    const WidePoints at { wide.data() };
    if (!narrowEdges.empty())
        return edgesHit(at, narrowEdges.data() + from, narrowEdges.data() + to, lat, lon);
    return edgesHit(at, wideEdges.data() + from, wideEdges.data() + to, lat, lon);
}

std::unique_ptr<ZonePolygon> ZonePolygon::decode(
    ZoneWalker walker, std::atomic<std::int64_t>& budget, int stripShift)
{
    auto slot = std::make_unique<ZonePolygon>();
    ZonePolygon& p = *slot;
    std::vector<std::int32_t> points;
    for (;;) {
        const auto step = walker.next();
        if (step == ZoneWalker::end)
            break;
        // This budget test only stops a long ring from growing further: with 5 left, a sixth point
        // ends the decoding. Nothing is reserved yet, as other threads may be drawing on the same
        // budget. Widening before abs keeps the lowest 32-bit value from overflowing.
        if (step == ZoneWalker::damaged
            || std::int64_t(points.size() / 2) >= budget.load(std::memory_order_relaxed)
            || std::abs(std::int64_t(walker.lat)) > kCoordinateLimit
            || std::abs(std::int64_t(walker.lon)) > kCoordinateLimit) {
            p.walk = true;
            break;
        }
        points.push_back(walker.lat);
        points.push_back(walker.lon);
    }
    const std::size_t count = points.size() / 2;
    // The points are taken from the budget whole, or the polygon is walked.
    std::int64_t left = budget.load(std::memory_order_relaxed);
    // A failed exchange reloads left, so the size test runs again on the current amount and two
    // threads cannot take the same points.
    while (!p.walk && !points.empty()) {
        if (left < std::int64_t(count))
            p.walk = true;
        else if (budget.compare_exchange_weak(left, left - std::int64_t(count)))
            break;
    }
    if (p.walk || points.empty()) {
        p.walk = true;
        return slot;
    }
    p.count = count;
    std::int32_t highLat = points[0];
    std::int32_t highLon = points[1];
    p.baseLat = points[0];
    p.baseLon = points[1];
    for (std::size_t k = 0; k < count; ++k) {
        p.baseLat = std::min(p.baseLat, points[2 * k]);
        highLat = std::max(highLat, points[2 * k]);
        p.baseLon = std::min(p.baseLon, points[2 * k + 1]);
        highLon = std::max(highLon, points[2 * k + 1]);
    }
    // Both spans must fit: a lowest latitude of 1000 allows a highest of 66535, and 66536 moves
    // both coordinates to wide.
    if (std::int64_t(highLat) - p.baseLat <= 0xFFFF && std::int64_t(highLon) - p.baseLon <= 0xFFFF) {
        p.narrow.resize(points.size());
        for (std::size_t k = 0; k < count; ++k) {
            p.narrow[2 * k] = std::uint16_t(points[2 * k] - p.baseLat);
            p.narrow[2 * k + 1] = std::uint16_t(points[2 * k + 1] - p.baseLon);
        }
    } else {
        p.wide = std::move(points);
        p.wide.shrink_to_fit();
    }
    // A single point has no edges, and hit answers it before reading any strip.
    if (count == 1)
        return slot;

    const std::size_t strips = std::size_t((std::int64_t(highLat) - p.baseLat) >> stripShift) + 1;
    std::vector<std::uint32_t>& starts = p.stripStarts;
    starts.assign(strips + 1, 0);
    // Gives the first and last strip an edge reaches, both inclusive. It reads through p.lat, so
    // the points must already be stored.
    auto stripsOf = [&](std::size_t k) {
        const std::int64_t a = p.lat(k), b = p.lat(k + 1);
        return std::pair { std::size_t((std::min(a, b) - p.baseLat) >> stripShift),
            std::size_t((std::max(a, b) - p.baseLat) >> stripShift) };
    };
    // Counts go one slot late so that the running sum below yields start positions: strips with 2,
    // 1 and 3 edges hold 0, 2, 1, 3 and then 0, 2, 3, 6. An edge crossing several strips is
    // counted in each.
    for (std::size_t k = 0; k + 1 < count; ++k) {
        const auto [s0, s1] = stripsOf(k);
        for (std::size_t s = s0; s <= s1; ++s)
            ++starts[s + 1];
    }
    for (std::size_t s = 0; s < strips; ++s)
        starts[s + 1] += starts[s];
    // Edge numbers end at count - 2, so even 0x10000 points fit in 16 bits.
    const bool narrowEdges = count <= 0x10000;
    if (narrowEdges)
        p.narrowEdges.resize(starts[strips]);
    else
        p.wideEdges.resize(starts[strips]);
    // A write cursor per strip, copied so that stripStarts keeps the starts that hit needs.
    std::vector<std::uint32_t> fill(starts.begin(), starts.end() - 1);
    for (std::size_t k = 0; k + 1 < count; ++k) {
        const auto [s0, s1] = stripsOf(k);
        for (std::size_t s = s0; s <= s1; ++s) {
            if (narrowEdges)
                p.narrowEdges[fill[s]++] = std::uint16_t(k);
            else
                p.wideEdges[fill[s]++] = std::uint32_t(k);
        }
    }
    return slot;
}

} // namespace vt
