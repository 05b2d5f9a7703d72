#pragma once

#include "catalog/CatalogTile.h"

#include <QList>

#include <functional>
#include <memory>

namespace vt {

// The items of a catalog record, each made when it is asked for: a save of
// many items then holds one tile a thread instead of a list of them all, and
// takes no time on the main thread to make them. Made from a list, or from a
// snapshot of the library (CatalogRecord::tiles). Immutable; any thread.
class CatalogTileSource {
public:
    // Makes the tile at an index; called on any thread, any number of times.
    using Make = std::function<CatalogTile(qsizetype)>;

    CatalogTileSource() = default;
    CatalogTileSource(qsizetype count, Make make);
    // The tiles of a list, shared with it.
    static CatalogTileSource of(QList<CatalogTile> tiles);

    qsizetype size() const { return m_count; }
    CatalogTile at(qsizetype index) const { return (*m_make)(index); }
    // Every tile, made on several threads.
    QList<CatalogTile> list() const;

private:
    qsizetype m_count = 0;
    std::shared_ptr<const Make> m_make;
};

} // namespace vt
