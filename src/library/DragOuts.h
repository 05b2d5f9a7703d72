#pragma once

#include <QList>
#include <QSet>
#include <QUuid>

namespace vt {

// Drags of the catalog's files out of its window, as the library hands them
// over: the catalog's drag-out work serves them (see CatalogWork), so the grid
// and the list open and end sessions and the file checks read the shield
// through the library. Main thread.
class DragOuts {
public:
    virtual ~DragOuts() = default;

    virtual int beginDragOut(const QList<QUuid>& ids) = 0;
    virtual void endDragOut(int session, int operation) = 0;
    virtual QSet<QUuid> shielded() const = 0;
};

} // namespace vt
