// A .shp and a .dbf from anywhere (a 4-byte little-endian length of the .shp,
// the .shp, then the .dbf): reading refuses with the shapefile error or
// succeeds. Whatever converts must load as a map whose every polygon walks
// back to the ring it was made from.
#include "timezones/ShapefileRecords.h"
#include "timezones/TimeZoneMap.h"
#include "timezones/TimeZoneMapBuilder.h"
#include "timezones/ZoneDetectCoding.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using Point = std::pair<std::int64_t, std::int64_t>;

// Drops repeated points and points where a path goes on in the same direction.
std::vector<Point> simplified(std::vector<Point> path)
{
    std::vector<Point> out;
    for (const Point& p : path) {
        if (!out.empty() && out.back() == p)
            continue;
        while (out.size() >= 2) {
            const Point& a = out[out.size() - 2];
            const Point& b = out.back();
            const __int128 r0 = b.first - a.first, r1 = b.second - a.second;
            const __int128 d0 = p.first - b.first, d1 = p.second - b.second;
            if (r0 * d1 == r1 * d0 && r0 * d0 + r1 * d1 > 0)
                out.pop_back();
            else
                break;
        }
        out.push_back(p);
    }
    return out;
}

struct Polygon {
    std::int64_t minLat;
    std::vector<Point> expected;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using vt::TimeZoneMapBuilder::ConvertError;
    if (size < 4)
        return 0;
    const std::size_t shpSize = std::min<std::size_t>(size - 4, data[0] | data[1] << 8 | data[2] << 16);
    const QByteArray shp(reinterpret_cast<const char*>(data + 4), qsizetype(shpSize));
    const QByteArray dbf(reinterpret_cast<const char*>(data + 4 + shpSize), qsizetype(size - 4 - shpSize));

    std::vector<Polygon> polygons;
    try {
        vt::ShapefileRecords::forEachRing(shp, [&](std::int64_t, const vt::ShapefileRecords::Ring& ring) {
            std::vector<Point> points;
            for (const auto& [lat, lon] : ring)
                points.emplace_back(
                    vt::ZoneDetectCoding::toFixed(lat, 90, 21), vt::ZoneDetectCoding::toFixed(lon, 180, 21));
            if (points.empty())
                return;
            Polygon p { points[0].first, {} };
            for (const Point& q : points)
                p.minLat = std::min(p.minLat, q.first);
            std::vector<Point> kept;
            for (const Point& q : points)
                if (kept.empty() || kept.back() != q)
                    kept.push_back(q);
            // The reader closes every ring on its first point; the stored last one is dropped.
            if (kept.size() >= 3)
                kept.pop_back();
            else
                kept.resize(1);
            kept.push_back(kept.front());
            p.expected = simplified(kept);
            polygons.push_back(std::move(p));
        });
    } catch (const ConvertError& e) {
        if (e.kind() != ConvertError::Kind::shapefile)
            std::abort();
    }
    try {
        vt::ShapefileRecords::tzids(dbf);
    } catch (const ConvertError& e) {
        if (e.kind() != ConvertError::Kind::shapefile)
            std::abort();
    }

    QByteArray bytes;
    try {
        bytes = vt::TimeZoneMapBuilder::convert(shp, dbf);
    } catch (const ConvertError&) {
        return 0;
    }
    const auto map = vt::TimeZoneMap::fromData(bytes);
    // A map without any polygon is written but refused by the reader.
    if (polygons.empty()) {
        if (map)
            std::abort();
        return 0;
    }
    if (!map || map->boxes().size() != polygons.size())
        std::abort();
    std::stable_sort(polygons.begin(), polygons.end(),
        [](const Polygon& a, const Polygon& b) { return a.minLat < b.minLat; });
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        const auto walked = map->points(map->boxes()[i]);
        if (!walked)
            std::abort();
        std::vector<Point> got(walked->begin(), walked->end());
        if (simplified(got) != polygons[i].expected)
            std::abort();
    }
    if (vt::TimeZoneMapBuilder::convert(shp, dbf) != bytes)
        std::abort();
    return 0;
}
