#include "catalog/CatalogTileSource.h"

#include "platform/InParts.h"

namespace vt {

CatalogTileSource::CatalogTileSource(qsizetype count, Make make)
    : m_count(count)
    , m_make(std::make_shared<const Make>(std::move(make)))
{
}

CatalogTileSource CatalogTileSource::of(QList<CatalogTile> tiles)
{
    const qsizetype count = tiles.size();
    return CatalogTileSource(count, [tiles = std::move(tiles)](qsizetype index) { return tiles.at(index); });
}

QList<CatalogTile> CatalogTileSource::list() const
{
    return listInParts<CatalogTile>(m_count, 4096, [this](qsizetype i) { return at(i); });
}

} // namespace vt
