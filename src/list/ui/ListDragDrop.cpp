/*
 * Builds the payload of a drag out of the list, runs it, and decides what a drop onto the list
 * does. begin() records the dragged ids and whether the files were refused, drop() notes a reorder
 * while the drag loop is still running, and end() reads and clears the record. canDrop() and
 * drop() take the set ids as the sign that a drag of this list is under way, so begin() and end()
 * must come in pairs.
 */
#include "list/ui/ListDragDrop.h"

#include "fileops/ui/DragOutEnd.h"
#include "library/ImageLibrary.h"
#include "list/ui/KeyTableView.h"
#include "list/ui/ListTableModel.h"
#include "list/ui/ListView.h"

#include <QDrag>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

namespace vt {

namespace {

const QString reorderType = QStringLiteral("com.vantorelle.list-row-reorder");
const QString tilesType = QStringLiteral("com.vantorelle.tiles");

} // namespace

ListDragDrop::ListDragDrop(ListView& view, ImageLibrary& library)
    : m_view(view)
    , m_library(library)
{
}

// Returns null when no row maps to an item, leaving the drag state untouched. One refused file
// withholds the URLs and tiles of the whole drag: with three rows and one unavailable, only the
// reorder value is set, though the ids of all three are kept for a reorder.
QMimeData* ListDragDrop::begin(const QList<int>& rows)
{
    QList<QUuid> ids;
    QList<QPair<QUuid, QString>> items;
    QList<QUrl> urls;
    bool refused = false;
    const auto& services = m_library.services;
    for (const int row : rows) {
        const ImageAsset* item = m_view.model()->itemAt(row);
        if (!item)
            continue;
        ids.append(item->id());
        items.append(qMakePair(item->id(), item->path()));
        urls.append(QUrl::fromLocalFile(item->path()));
        // An unavailable file, or one on a drive known not to answer, cannot leave.
        if (m_library.fileUnavailableReason(item->id())
            || (services.driveKnownUnreachable && item->volumeRoot()
                && services.driveKnownUnreachable(item->path())))
            refused = true;
    }
    if (ids.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(reorderType, QByteArray::number(rows.first()));
    if (!refused) {
        data->setUrls(urls);
        if (m_view.hooks.addTilesToDrag)
            m_view.hooks.addTilesToDrag(*data, m_library.documentID, items);
    }
    m_draggedIDs = ids;
    m_refused = refused;
    m_reorderedByDrop = false;
    return data;
}

// Taking the ids out ends the drag for canDrop() and drop(). The alert needs a refused drag that
// no target accepted; a refused drag that reordered rows ends as a move and stays silent.
void ListDragDrop::end(Qt::DropAction done)
{
    const auto ids = std::exchange(m_draggedIDs, std::nullopt);
    if (m_refused && done == Qt::IgnoreAction && ids && m_view.hooks.refusedDragAlert)
        m_view.hooks.refusedDragAlert(*ids);
    m_refused = false;
}

void ListDragDrop::start(const QList<int>& rows)
{
    QMimeData* data = begin(rows);
    if (!data)
        return;
    // exec() runs its own event loop, in which the view can be destroyed, so no member is touched
    // afterwards until this pointer has been checked.
    QPointer<ListView> self(&m_view);
    auto* drag = new QDrag(m_view.table());
    drag->setMimeData(data);
    // A refused drag can still reorder rows inside the list.
    const Qt::DropActions actions = m_refused ? Qt::MoveAction : (Qt::CopyAction | Qt::MoveAction);
    // The catalog follows where the files go once the drop target has acted.
    const int session = m_refused || !m_draggedIDs ? 0 : m_library.beginDragOut(*m_draggedIDs);
    const Qt::DropAction done = drag->exec(actions, Qt::MoveAction);
    if (!self)
        return;
    // A reorder inside the list takes no file anywhere.
    const bool reordered = m_reorderedByDrop;
    // The reorder flag is read before this call, and a reorder is reported on as an ignored drop
    // so that the move action is not taken for files leaving.
    end(done);
    if (session > 0)
        DragOutEnd::after(m_library, m_view.window(), session, reordered ? Qt::IgnoreAction : done);
}

// The source alone is not enough: the ids are set only between begin() and end(). The branches
// follow the order in which drop() tries them.
bool ListDragDrop::canDrop(const QMimeData& data, QObject* source) const
{
    // Rows reorder only when they come from this very table: a reorder value
    // from anywhere else is not trusted.
    if (source == m_view.table() && m_draggedIDs)
        return true;
    if (data.hasFormat(tilesType) && m_view.hooks.acceptTilesDrop)
        return true;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile())
            return true;
    }
    return false;
}

bool ListDragDrop::drop(const QMimeData& data, QObject* source, int row, bool copy)
{
    if (source == m_view.table() && m_draggedIDs && !m_draggedIDs->isEmpty()) {
        m_library.moveDisplayedRows(*m_draggedIDs, row);
        m_reorderedByDrop = true;
        return true;
    }
    // A hook that returns false lets the drop fall through to the local files in the same data.
    // Here and below the displayed gap is converted with absoluteIndex(), while the reorder above
    // passes it as it is.
    if (data.hasFormat(tilesType) && m_view.hooks.acceptTilesDrop
        && m_view.hooks.acceptTilesDrop(data, m_library, m_library.absoluteIndex(row), copy))
        return true;
    // Files: added where they were dropped.
    QStringList paths;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    if (paths.isEmpty())
        return false;
    m_library.addDropped(paths, m_library.absoluteIndex(row));
    if (QWidget* top = m_view.window())
        top->activateWindow();
    return true;
}

} // namespace vt
