// Boundary map bytes from anywhere: loading refuses or succeeds, lookups answer
// or give nothing, never crash; a zone found is one of the map's zone names.
#include "timezones/TimeZoneMap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto map
        = vt::TimeZoneMap::fromData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!map)
        return 0;
    // A map that loads has at least one box and a precision from 8 to 30, which keeps the shifts
    // below between 7 and 29 places.
    if (map->boxes().empty() || map->precision() < 8 || map->precision() > 30)
        std::abort();
    const auto names = map->zoneNames();
    auto check = [&](double lat, double lon) {
        const auto zone = map->zone(lat, lon);
        if (zone && names && !names->contains(*zone))
            std::abort();
    };
    // One grid step in degrees: at precision 8 the shift is 7, so a latitude step is 90 / 128 =
    // 0.703125 and a longitude step 1.40625.
    const double unitLat = 90.0 / double(std::int64_t(1) << (map->precision() - 1));
    const double unitLon = 180.0 / double(std::int64_t(1) << (map->precision() - 1));
    std::size_t tested = 0;
    for (const auto& box : map->boxes()) {
        // The 33rd box ends the loop, so a map with very many boxes cannot make one input slow.
        if (++tested > 32)
            break;
        map->points(box);
        check(box.minLat * unitLat, box.minLon * unitLon);
        // The middle of the box; widening to double before adding keeps the integer sum from
        // overflowing.
        check(
            (double(box.minLat) + box.maxLat) / 2 * unitLat, (double(box.minLon) + box.maxLon) / 2 * unitLon);
    }
    double lat = 0;
    double lon = 0;
    // The last 16 bytes are taken as two raw doubles, so NaN and infinities reach the lookup too;
    // shorter input asks for 0, 0.
    if (size >= 16) {
        std::memcpy(&lat, data + size - 16, 8);
        std::memcpy(&lon, data + size - 8, 8);
    }
    check(lat, lon);
    check(90, 180);
    check(-90, -180);
    return 0;
}
