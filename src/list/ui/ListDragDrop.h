#pragma once

#include <QList>
#include <QUuid>
#include <Qt>

#include <optional>

class QMimeData;
class QObject;

namespace vt {

class ImageLibrary;
class ListView;

// Rows dragged out of the list and drops onto it: a drag carries the rows'
// files (none when one of them cannot leave, with an alert once it ends
// nowhere) and a reorder value that only this list's own table is trusted
// with; a drop reorders the dragged rows, takes tiles of another catalog, or
// adds local files at the gap. The list's drag hooks are used when set.
// Main thread.
class ListDragDrop {
public:
    ListDragDrop(ListView& view, ImageLibrary& library);

    // Runs a drag of these rows to its end.
    void start(const QList<int>& rows);
    // The two halves of a drag around the platform's drag loop: what the drag
    // carries (owned by the caller), and its end with the action taken.
    QMimeData* begin(const QList<int>& rows);
    void end(Qt::DropAction done);
    bool refused() const { return m_refused; }
    const std::optional<QList<QUuid>>& draggedIDs() const { return m_draggedIDs; }

    // `row` is the gap above it.
    bool canDrop(const QMimeData& data, QObject* source) const;
    bool drop(const QMimeData& data, QObject* source, int row, bool copy);

private:
    ListView& m_view;
    ImageLibrary& m_library;
    std::optional<QList<QUuid>> m_draggedIDs;
    // The current drag was dropped back into the list as a reorder.
    bool m_reorderedByDrop = false;
    bool m_refused = false;
};

} // namespace vt
