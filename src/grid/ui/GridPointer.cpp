/*
 * Follows the left button as a small state machine: press sets m_tracking and records what lay
 * under the pointer, move turns a waiting press into a reorder or a drag out, or grows the band,
 * and release finishes what is under way. What a plain click does is decided at release from the
 * facts stored at press. A click can leave a delayed rename or video toggle behind, and a double
 * click that opens the tile cancels both. Zoom and pinch just write the library's thumbnail size.
 */
#include "grid/ui/GridPointer.h"

#include "grid/GridDrag.h"
#include "grid/ui/CollectionGridView.h"
#include "grid/ui/GridAlerts.h"
#include "grid/ui/GridDragDrop.h"
#include "grid/ui/GridSelection.h"
#include "grid/ui/TileRenameEditor.h"
#include "library/ImageLibrary.h"
#include "library/LibraryViewSettings.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QScreen>

#include <cmath>

namespace vt {

GridPointer::GridPointer(CollectionGridView& view, ImageLibrary& library, GridSelection& selection,
    GridDragDrop& dragDrop, TileRenameEditor& rename)
    : m_view(view)
    , m_library(library)
    , m_selection(selection)
    , m_dragDrop(dragDrop)
    , m_rename(rename)
{
    // Starting it again restarts the wait, and the index is read when it fires, so two clicks
    // within the interval toggle once, for the later tile.
    m_playClickTimer.setSingleShot(true);
    connect(&m_playClickTimer, &QTimer::timeout, this, [this] { toggleVideo(m_playClickIndex); });
}

std::optional<QRectF> GridPointer::band() const
{
    // A QRectF without width or height is empty, so a press that has not moved, or has moved along
    // one axis alone, shows no band.
    if (m_tracking != Tracking::rubberBand || m_rubberBand.isEmpty())
        return std::nullopt;
    return m_rubberBand;
}

bool GridPointer::captionHit(int index, QPoint p) const
{
    // With file names turned off there is no name line to hit.
    if (!m_library.tileDetails.get().contains(TileDetails::fileName))
        return false;
    // The file name is the first line.
    return m_view.captionRect(index).contains(p);
}

bool GridPointer::outsideWindow(QPoint globalPos) const
{
    const QWidget* top = m_view.window();
    std::optional<QRect> window;
    std::optional<QRect> screen;
    if (top) {
        window = QRect(top->mapToGlobal(QPoint(0, 0)), top->size());
        if (const QScreen* s = top->screen())
            screen = s->geometry();
    }
    return GridDrag::leavesWindow(globalPos, window, screen);
}

bool GridPointer::press(QMouseEvent* event)
{
    // Holds for every button: a rename still waiting is dropped and an open editor is committed
    // before the press is looked at.
    m_rename.cancelSoon();
    m_rename.commit();
    const QPoint pos = event->position().toPoint();
    const std::optional<int> hit = m_view.indexAt(pos);
    // Recorded before the button test, because doubleClick compares itself with the press before
    // it, whichever button that was.
    m_lastPress = Press { hit, event->globalPosition().toPoint(), false };
    if (event->button() != Qt::LeftButton)
        return false;
    m_view.setFocus(Qt::MouseFocusReason);
    // Other modifiers are dropped, so a press with Alt acts as a plain one.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    m_pressWindowPos = event->globalPosition().toPoint();
    m_pressViewportPos = pos;
    if (hit) {
        // Taken before this press can change the selection. m_pressWasSole tells a click on the
        // name of a tile already selected alone from the click that first selects it;
        // m_pressInMulti marks a tile among several. With A and B selected, a press on A gives
        // false and true.
        const QSet<QUuid>& selected = m_selection.highlight();
        const QUuid id = m_view.shownItems().at(*hit).id();
        m_pressOnName = captionHit(*hit, pos);
        m_pressWasSole = selected.size() == 1 && selected.contains(id);
        m_pressInMulti = selected.size() >= 2 && selected.contains(id);
    } else {
        m_pressOnName = m_pressWasSole = m_pressInMulti = false;
    }
    if (!hit) {
        // The background: a plain press clears the selection; dragging draws a band.
        m_tracking = Tracking::rubberBand;
        // With Shift or Ctrl the band adds to what was highlighted at the press; without them it
        // starts from nothing.
        m_rubberBase = mods ? m_selection.highlight() : QSet<QUuid>();
        m_rubberBand = QRectF();
        if (!mods)
            m_selection.sync({}, std::nullopt);
        return true;
    }
    pressOnTile(*hit, mods);
    return true;
}

void GridPointer::pressOnTile(int hit, Qt::KeyboardModifiers mods)
{
    if (mods == Qt::NoModifier) {
        // The selection is left alone until release, so that a press on one of several selected
        // tiles can still drag them all.
        m_tracking = Tracking::waiting;
        m_grabbed = hit;
        return;
    }
    m_tracking = Tracking::none;
    const QUuid id = m_view.shownItems().at(hit).id();
    if (mods == Qt::ShiftModifier) {
        // Fails when there is no fixed end or the grid does not show it; the tile is then added
        // and becomes the anchor.
        if (m_selection.extendTo(hit))
            return;
        QSet<QUuid> ids = m_selection.highlight();
        ids.insert(id);
        m_selection.sync(ids, id);
        return;
    }
    if (mods == Qt::ControlModifier) {
        QSet<QUuid> ids = m_selection.highlight();
        if (ids.contains(id))
            ids.remove(id);
        else
            ids.insert(id);
        // A tile just taken out cannot be the anchor, so sync is left to choose another.
        m_selection.sync(ids, ids.contains(id) ? std::optional<QUuid>(id) : std::nullopt);
        return;
    }
    // Shift with Ctrl: adds the range from the anchor.
    m_selection.addRangeTo(hit);
}

void GridPointer::move(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // The button can come up without a release arriving here; tracking ends so that later moves
    // are not taken for a drag.
    if (!(event->buttons() & Qt::LeftButton)) {
        if (m_tracking == Tracking::reordering)
            m_dragDrop.hideBar();
        m_tracking = Tracking::none;
        return;
    }
    if (m_tracking == Tracking::rubberBand) {
        moveBand(pos);
        return;
    }
    if (m_tracking == Tracking::waiting) {
        // Once past this distance the press stays a reorder, even if the pointer comes back to
        // where it started.
        if (GridDrag::withinClick(event->globalPosition().toPoint() - m_pressWindowPos))
            return;
        m_tracking = Tracking::reordering;
    }
    if (m_tracking != Tracking::reordering)
        return;
    if (outsideWindow(event->globalPosition().toPoint())) {
        m_dragDrop.hideBar();
        // Tracking ends before startDragOut, which runs its own event loop: events delivered in
        // there must not find a reorder still going on.
        m_tracking = Tracking::none;
        if (m_lastPress)
            m_lastPress->wasDrag = true;
        m_dragDrop.startDragOut(m_grabbed);
        return;
    }
    m_dragDrop.placeBar(pos);
}

void GridPointer::moveBand(QPoint pos)
{
    const int offset = m_view.scrollOffset();
    const QPointF start(m_pressViewportPos.x(), m_pressViewportPos.y() + offset);
    const QPointF now(pos.x(), pos.y() + offset);
    // Normalizing allows a drag up or to the left, where the start is not the top left corner.
    m_rubberBand = QRectF(start, now).normalized();
    // Starting from the base at each move lets go of tiles the band no longer meets. range narrows
    // the candidates to a half-open run, and the frame test settles each one.
    QSet<QUuid> ids = m_rubberBase;
    const GridGeometry::Layout& layout = m_view.layout();
    const auto [from, to] = layout.range(m_rubberBand);
    for (int i = from; i < to; ++i)
        if (layout.frame(i).intersects(m_rubberBand))
            ids.insert(m_view.shownItems().at(i).id());
    // The library hears only of real changes, while the repaint below is always needed because the
    // band itself has moved.
    if (ids != m_selection.highlight())
        m_selection.sync(ids, std::nullopt);
    m_view.viewport()->update();
}

bool GridPointer::release(QMouseEvent* event)
{
    // The state is taken and cleared in one step, so nothing called below sees a gesture still
    // running.
    const Tracking tracking = std::exchange(m_tracking, Tracking::none);
    if (event->button() != Qt::LeftButton)
        return false;
    if (tracking == Tracking::rubberBand) {
        m_rubberBand = QRectF();
        m_view.viewport()->update();
    } else if (tracking == Tracking::reordering) {
        m_dragDrop.hideBar();
        if (m_lastPress)
            m_lastPress->wasDrag = true;
        m_dragDrop.reorder(event->position().toPoint(), m_grabbed);
    } else if (tracking == Tracking::waiting) {
        finishClick();
    }
    return true;
}

void GridPointer::finishClick()
{
    // The list may have become shorter since the press.
    if (m_grabbed < 0 || m_grabbed >= m_view.shownItems().size())
        return;
    const int hit = m_grabbed;
    const QUuid id = m_view.shownItems().at(hit).id();
    // A plain click selects the tile alone (narrowing a multiple selection on release).
    const QSet<QUuid>& highlight = m_selection.highlight();
    if (!(highlight.size() == 1 && highlight.contains(id))) {
        if (m_pressInMulti)
            m_selection.selectAlone(id);
        else
            m_selection.sync({ id }, id);
    }
    if (m_pressOnName) {
        // The first click on a name just selects the tile; a rename needs the tile to have been
        // the sole selection before the press.
        if (m_pressWasSole)
            m_rename.beginSoon(id);
    } else {
        m_playClickIndex = hit;
        // Waits out the double-click interval, so that opening a tile does not toggle its video
        // first.
        m_playClickTimer.start(QApplication::doubleClickInterval());
    }
}

void GridPointer::doubleClick(QMouseEvent* event)
{
    m_rename.cancelSoon();
    const QPoint pos = event->position().toPoint();
    const std::optional<int> hit = m_view.indexAt(pos);
    // The earlier press is copied before it is overwritten. Clearing the tracking makes the
    // release that ends the double click do nothing.
    const std::optional<Press> old = m_lastPress;
    m_lastPress = Press { hit, event->globalPosition().toPoint(), false };
    m_tracking = Tracking::none;
    if (!hit || event->button() != Qt::LeftButton)
        return;
    const QPoint moved = event->globalPosition().toPoint() - (old ? old->windowPos : QPoint());
    // Both presses have to hit the same tile close together, and the first must not have become a
    // drag.
    if (old && old->index == hit && !old->wasDrag && GridDrag::withinClick(moved)) {
        m_playClickTimer.stop();
        openInMedia(*hit);
    }
}

bool GridPointer::zoom(QWheelEvent* event)
{
    if (!event->modifiers().testFlag(Qt::ControlModifier))
        return false;
    // Pinch-like zoom with Ctrl and the wheel.
    const double factor = std::pow(1.0015, event->angleDelta().y());
    LibraryViewSettings::setThumbnailSize(m_library, m_library.thumbnailSize.get() * factor);
    event->accept();
    return true;
}

bool GridPointer::pinch(QNativeGestureEvent* gesture)
{
    switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
        m_pinchBase = m_library.thumbnailSize.get();
        m_pinchCumulative = 0;
        return true;
    case Qt::ZoomNativeGesture:
        // Gesture values are increments, summed and applied to the size at the start so that they
        // do not compound: from 200, steps of 0.1 and 0.15 give 250.
        m_pinchCumulative += gesture->value();
        LibraryViewSettings::setThumbnailSize(
            m_library, (m_pinchCumulative + 1) * m_pinchBase.value_or(m_library.thumbnailSize.get()));
        return true;
    case Qt::EndNativeGesture:
        m_pinchBase.reset();
        return true;
    default:
        return false;
    }
}

void GridPointer::openInMedia(int index)
{
    if (index < 0 || index >= m_view.shownItems().size())
        return;
    const QUuid id = m_view.shownItems().at(index).id();
    // The checks run from missing to changed to otherwise unusable, and the first that applies
    // ends the call, so the view changes only for an item that passes all three.
    if (m_library.missingIDs.get().contains(id)) {
        CollectionGridView* view = &m_view;
        GridAlerts::presentMissing(
            id, m_library, m_view.window(), [view](const QString& a) { return view->sendWindowCommand(a); });
        return;
    }
    if (m_library.changedIDs.get().contains(id)) {
        GridAlerts::presentReplaced(id, m_library, std::nullopt);
        return;
    }
    if (m_library.explainUnusableQuietly(id))
        return;
    m_library.selectSingle(id);
    m_library.viewMode.set(ViewMode::media);
}

void GridPointer::toggleVideo(int index)
{
    // Read when the timer fires, so a setting changed during the wait counts.
    if (!UserDefaults::shared().boolValue(GridSelection::playOnSelectKey()))
        return;
    if (index < 0 || index >= m_view.shownItems().size())
        return;
    const ImageAsset& asset = m_view.shownItems().at(index);
    if (asset.mediaKind() == MediaKind::video)
        m_library.toggleGridPlaying(asset.id());
    else
        m_library.gridPlayingID.set(std::nullopt);
}

} // namespace vt
