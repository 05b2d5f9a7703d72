// Base map files from anywhere (the resource can be replaced in an installed
// tree): a map comes out only with every path's points in order and on the
// plane, rings of three points at least and lines of two, and places of a
// known kind on the plane with a name within its limit.
#include "map/BaseMap.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const std::optional<vt::BaseMap> map = vt::BaseMap::read(bytes, &error);
    if (!map) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    for (const vt::BaseMap::Layer& layer : map->layers()) {
        if (layer.starts.isEmpty() || layer.starts.first() != 0
            || layer.starts.last() != std::uint32_t(layer.points.size()))
            std::abort();
        const std::uint32_t least = vt::BaseMap::isRing(layer.kind) ? 3 : 2;
        for (qsizetype i = 0; i < layer.pathCount(); ++i) {
            if (layer.starts.at(i + 1) < layer.starts.at(i) + least)
                std::abort();
        }
        for (const vt::BaseMap::Point& p : layer.points) {
            if (p.x < 0 || p.y < 0 || p.x > std::int32_t(vt::BaseMap::gridSize)
                || p.y > std::int32_t(vt::BaseMap::gridSize))
                std::abort();
        }
    }
    if (std::uint64_t(map->places().size()) > vt::BaseMap::maxPlaces)
        std::abort();
    for (const vt::BaseMap::Place& place : map->places()) {
        if (place.kind != vt::BaseMap::Place::Kind::country && place.kind != vt::BaseMap::Place::Kind::city)
            std::abort();
        if (place.at.x < 0 || place.at.y < 0 || place.at.x > std::int32_t(vt::BaseMap::gridSize)
            || place.at.y > std::int32_t(vt::BaseMap::gridSize))
            std::abort();
        if (place.name.isEmpty() || std::uint64_t(place.name.toUtf8().size()) > vt::BaseMap::maxNameBytes)
            std::abort();
    }
    return 0;
}
