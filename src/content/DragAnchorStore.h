#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace vt {

// One item of a drag of tiles: the item's id and its file path.
struct CrossWindowItem {
    QUuid id;
    QString path;
    bool operator==(const CrossWindowItem&) const = default;
};

// What a drag begun in one catalog window carries and where a drop from another
// window would land. One per window content, shared with the grid, the list and
// the drag source; main thread only.
class DragAnchorStore {
public:
    // A drag begun in this window is under way: this window takes no drop as a
    // drop from another window.
    bool isDraggingSelf = false;
    // The catalog the drags of this window come from; set when the content shows.
    std::optional<QUuid> documentID;
    // The items of the last drag begun here; emptied when the grid refuses to
    // drag one of them out, so that the drag carries no tiles.
    QList<CrossWindowItem> crossWindowItems;
    // The insertion index in the catalog's item list for a drop on the window;
    // none (or no function) puts the items at the end.
    std::function<std::optional<int>()> crossWindowInsertIndex;

    std::optional<int> insertIndex() const
    {
        return crossWindowInsertIndex ? crossWindowInsertIndex() : std::nullopt;
    }
};

} // namespace vt
