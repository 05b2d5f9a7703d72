// Base map files from anywhere (the resource can be replaced in an installed
// tree): a map comes out only with every path's points in order and on the
// plane, rings of three points at least and lines of two.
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
        const std::uint32_t least = layer.kind == vt::BaseMap::Kind::land ? 3 : 2;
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
    return 0;
}
