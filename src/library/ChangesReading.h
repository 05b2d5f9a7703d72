#pragma once

#include <QList>
#include <QUuid>

namespace vt {

// Taking in files that changed under the catalog, as the library hands it over:
// the catalog's reading of changes serves it (see CatalogWork), so the info
// pane, the grid and undo can ask for it through the library. Main thread.
class ChangesReading {
public:
    virtual ~ChangesReading() = default;

    virtual void readChanges(const QList<QUuid>& ids) = 0;
    virtual void swapChangedTile(const QUuid& id) = 0;
};

} // namespace vt
