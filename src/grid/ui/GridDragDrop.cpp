/*
 * Turns pointer positions into gaps between tiles, adding the scroll offset to get from viewport
 * to content coordinates, and shows or hides the insertion bar there. A drag coming in passes
 * through enter, which settles the drop action, then moveOver, which reuses it, then leave or
 * drop, which both reset it through dragEnded. A drag going out builds its payload from the
 * grabbed tile or the selection, and m_draggingSelf is set while it runs so that drop takes
 * nothing from it.
 */
#include "grid/ui/GridDragDrop.h"

#include "fileops/ui/DragOutEnd.h"
#include "filestate/DriveStatus.h"
#include "grid/GridDrag.h"
#include "grid/TileFileMarks.h"
#include "grid/ui/CollectionGridView.h"
#include "grid/ui/GridAlerts.h"
#include "library/ImageLibrary.h"
#include "previews/CatalogPictures.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace vt {

GridDragDrop::GridDragDrop(CollectionGridView& view, ImageLibrary& library)
    : m_view(view)
    , m_library(library)
{
}

// ---------------------------------------------------------------- the insertion bar

void GridDragDrop::placeBar(QPoint pos)
{
    // Outside the viewport a release in reorder moves nothing, so no bar may promise a gap there.
    if (!m_view.viewport()->rect().contains(pos)) {
        hideBar();
        return;
    }
    // With the grid scrolled by 300, a pointer at viewport y 50 is at content y 350.
    showBarAt(QPointF(pos.x(), pos.y() + m_view.scrollOffset()));
}

void GridDragDrop::showBarAt(QPointF p)
{
    const GridGeometry::Layout& layout = m_view.layout();
    if (const std::optional<QRectF> rect = layout.insertionBar(layout.gapIndex(p), p))
        showBar(*rect);
    else
        hideBar();
}

void GridDragDrop::updateBarArea(const QRectF& rect)
{
    // The margin of 2 pixels also repaints what is drawn just outside the rounded rectangle.
    m_view.viewport()->update(
        rect.translated(0, -m_view.scrollOffset()).toAlignedRect().adjusted(-2, -2, 2, 2));
}

void GridDragDrop::showBar(const QRectF& rect)
{
    // The old place is kept before it is overwritten: both areas need a repaint, or the bar would
    // stay painted where it was. The hook hears true at each call, not just at the first showing.
    const QRectF old = m_barRect;
    m_barRect = rect;
    m_barVisible = true;
    updateBarArea(old);
    updateBarArea(rect);
    if (m_view.onInsertBar)
        m_view.onInsertBar(true);
}

void GridDragDrop::hideBar()
{
    // Many paths call this without knowing whether a bar is up; the early return keeps the hook to
    // one false for each showing. m_barRect keeps its last value, so barVisible has to be asked
    // before it is used.
    if (!m_barVisible)
        return;
    m_barVisible = false;
    updateBarArea(m_barRect);
    if (m_view.onInsertBar)
        m_view.onInsertBar(false);
}

// ---------------------------------------------------------------- dragging tiles

QList<ImageAsset> GridDragDrop::draggedAssets(const QUuid& grabbed) const
{
    // A QSet has no order of its own, so the selection is gathered by walking the catalog: with A,
    // B, C in the catalog and C and A selected, grabbing C gives A, C. A grabbed tile outside the
    // selection goes alone, and the result is empty if the grid does not show it.
    QList<ImageAsset> result;
    const QSet<QUuid>& selected = m_library.selectedIDs.get();
    if (selected.contains(grabbed)) {
        for (const ImageAsset& asset : m_library.assets.get())
            if (selected.contains(asset.id()))
                result << asset;
        return result;
    }
    if (const std::optional<int> i = m_view.indexOf(grabbed))
        result << m_view.shownItems().at(*i);
    return result;
}

QList<QUuid> GridDragDrop::draggedIDs(const QUuid& grabbed) const
{
    QList<QUuid> ids;
    for (const ImageAsset& asset : draggedAssets(grabbed))
        ids << asset.id();
    return ids;
}

bool GridDragDrop::dragHasRedItem(const QUuid& grabbed) const
{
    // One red item is enough to refuse the whole drag, whichever tile was grabbed.
    for (const QUuid& id : draggedIDs(grabbed))
        if (TileFileMarks::isRed(TileFileMarks::of(
                id, m_library.missingIDs.get(), m_library.changedIDs.get(), m_library.fileNotes.get())))
            return true;
    return false;
}

void GridDragDrop::reorder(QPoint pos, int grabbed)
{
    const QList<ImageAsset>& shown = m_view.shownItems();
    if (!m_view.viewport()->rect().contains(pos) || grabbed < 0 || grabbed >= shown.size())
        return;
    // The gap is counted in the layout that still holds the dragged tiles at their old places.
    const int gap = m_view.layout().gapIndex(QPointF(pos.x(), pos.y() + m_view.scrollOffset()));
    const QList<QUuid> moved = draggedIDs(shown.at(grabbed).id());
    if (!moved.isEmpty())
        m_library.moveDisplayedRows(moved, gap);
}

void GridDragDrop::startDragOut(int grabbed)
{
    if (grabbed < 0 || grabbed >= m_view.shownItems().size())
        return;
    // The id is kept, not the index, because exec() runs an event loop in which the list may
    // change, and the id is needed again after it.
    const QUuid grabbedID = m_view.shownItems().at(grabbed).id();
    const QList<ImageAsset> assets = draggedAssets(grabbedID);
    if (assets.isEmpty())
        return;
    const bool refused = dragHasRedItem(grabbedID);
    QList<QUrl> urls;
    QList<QUuid> leaving;
    QList<QPair<QUuid, QString>> items;
    // urls and leaving stay parallel, while items lists every asset. Of three assets with one on
    // an unreachable drive, two URLs and two leaving ids go along with three items.
    if (!refused) {
        for (const ImageAsset& asset : assets) {
            // Files on a drive known not to answer stay behind; the tiles payload keeps them all.
            if (!DriveStatus::shared().isKnownUnreachable(asset.path())) {
                urls << QUrl::fromLocalFile(asset.path());
                leaving << asset.id();
            }
            items << qMakePair(asset.id(), asset.path());
        }
        if (urls.isEmpty())
            return;
    }
    auto* data = new QMimeData;
    if (refused) {
        // The refused drag still runs, but carries just this marker and no URLs, so a drop target
        // gets no files from it.
        data->setData(QStringLiteral("application/x-vantorelle-refused-drag"), QByteArray());
    } else {
        data->setUrls(urls);
        if (m_view.addTilePayload)
            m_view.addTilePayload(*data, items);
    }
    // On the heap: on X11 the drop target asks for the data after exec() has
    // returned, and Qt deletes the drag once that hand-over is finished.
    auto* drag = new QDrag(&m_view);
    drag->setMimeData(data);
    // The picture comes from the first asset in the list, which need not be the grabbed tile, and
    // only from the cache, so the drag never waits for decoding.
    const QString key = m_view.pictureKey(assets.first());
    QImage picture = m_view.pictures().cached(key).value_or(QImage());
    if (!picture.isNull()) {
        // The size is in logical units and the pixmap in device pixels: 100 by 80 at a ratio of 2
        // is scaled to 200 by 160 pixels, shown as 100 by 80, with the hot spot at (50, 40).
        const double dpr = m_view.devicePixelRatioF();
        const QSizeF size = GridGeometry::dragImageSize(picture.size().toSizeF());
        QPixmap pixmap = QPixmap::fromImage(
            picture.scaled((size * dpr).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(dpr);
        drag->setPixmap(pixmap);
        drag->setHotSpot(QPoint(int(size.width() / 2), int(size.height() / 2)));
    }
    // Set before exec(), which delivers this drag's own enter and drop events to the grid before
    // it returns.
    m_draggingSelf = true;
    // The catalog follows where the files go once the drop target has acted.
    const int session = refused ? 0 : m_library.beginDragOut(leaving);
    const Qt::DropAction done = m_view.dragStarter
        ? m_view.dragStarter(*drag)
        : drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    m_draggingSelf = false;
    // Session 0 means none was begun, as for a refused drag, so nothing is left to follow up.
    if (session > 0)
        DragOutEnd::after(m_library, m_view.window(), session, done);
    if (refused) {
        CollectionGridView* view = &m_view;
        GridAlerts::presentRefusedDrag(draggedIDs(grabbedID), m_library, m_view.window(),
            [view](const QString& a) { return view->sendWindowCommand(a); });
    }
}

// ---------------------------------------------------------------- drops

void GridDragDrop::enter(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    // Without an index the hook is just asked whether it would take the data; drop asks the same
    // way before it passes a place.
    const bool tiles
        = !m_draggingSelf && m_view.acceptTileDrop && m_view.acceptTileDrop(*data, std::nullopt, false);
    m_dropOp = GridDrag::dropAction(
        m_draggingSelf, tiles, event->modifiers().testFlag(Qt::AltModifier), data->urls());
    if (m_view.onDragActive)
        m_view.onDragActive(m_dropOp != Qt::IgnoreAction);
    if (m_dropOp == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(m_dropOp);
    event->accept();
}

void GridDragDrop::moveOver(QDragMoveEvent* event)
{
    if (m_dropOp == Qt::IgnoreAction) {
        hideBar();
        event->ignore();
        return;
    }
    showBarAt(QPointF(event->position().x(), event->position().y() + m_view.scrollOffset()));
    event->setDropAction(m_dropOp);
    event->accept();
}

void GridDragDrop::dragEnded()
{
    // Until the next enter sets an action again, moveOver and drop turn everything away.
    m_dropOp = Qt::IgnoreAction;
    hideBar();
    if (m_view.onDragActive)
        m_view.onDragActive(false);
}

void GridDragDrop::leave(QDragLeaveEvent* event)
{
    dragEnded();
    event->accept();
}

void GridDragDrop::drop(QDropEvent* event)
{
    bool taken = false;
    const QMimeData* data = event->mimeData();
    const QPointF p(event->position().x(), event->position().y() + m_view.scrollOffset());
    if (!m_draggingSelf && m_dropOp != Qt::IgnoreAction) {
        // The gap counts displayed rows and is turned into a catalog position now, because dropped
        // files are added a turn later, when the layout may differ.
        const int gap = m_view.layout().gapIndex(p);
        const qsizetype at = m_library.absoluteIndex(gap);
        // Tiles are tried before URLs because a tile payload carries file URLs too; the other
        // order would add tiles of another catalog as plain files.
        if (m_view.acceptTileDrop && m_view.acceptTileDrop(*data, std::nullopt, false)) {
            taken = m_view.acceptTileDrop(*data, at, event->modifiers().testFlag(Qt::AltModifier));
        } else if (data->hasUrls()) {
            QStringList paths;
            for (const QUrl& url : data->urls())
                if (url.isLocalFile())
                    paths << url.toLocalFile();
            if (!paths.isEmpty()) {
                // Adding the files waits until the drop has been answered. The view as context
                // cancels the timer if the grid goes first, and the QPointer covers the library
                // going first.
                QPointer<ImageLibrary> library(&m_library);
                QTimer::singleShot(0, &m_view, [library, paths, at] {
                    if (library)
                        library->addDropped(paths, at);
                });
                if (QWidget* window = m_view.window()) {
                    window->raise();
                    window->activateWindow();
                }
                taken = true;
            }
        }
    }
    // Has to follow the test of m_dropOp above, which it resets.
    dragEnded();
    if (taken)
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace vt
