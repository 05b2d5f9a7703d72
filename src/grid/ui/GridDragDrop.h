#pragma once

#include <QList>
#include <QPoint>
#include <QRectF>
#include <QUuid>
#include <Qt>

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;

namespace vt {

class CollectionGridView;
class ImageAsset;
class ImageLibrary;

// Drags in the thumbnail grid and the insertion bar they show: a reorder
// moves the dragged tiles to the gap under the pointer; a drag leaving the
// window takes the files out (or, with a red item among them, no files and an
// alert explaining why once it ends); tiles of another catalog and local
// files dropped on the grid go in at the gap. The grid never takes its own
// drag. The grid's drag hooks are used when set. Main thread.
class GridDragDrop {
public:
    GridDragDrop(CollectionGridView& view, ImageLibrary& library);

    // The insertion bar, in content coordinates.
    bool barVisible() const { return m_barVisible; }
    QRectF barRect() const { return m_barRect; }
    void placeBar(QPoint viewportPos);
    void hideBar();

    // The grabbed tile, or the whole selection in catalog order when it holds it.
    QList<QUuid> draggedIDs(const QUuid& grabbed) const;
    bool dragHasRedItem(const QUuid& grabbed) const;

    // A reorder released at a viewport point.
    void reorder(QPoint viewportPos, int grabbed);
    void startDragOut(int grabbed);

    void enter(QDragEnterEvent* event);
    void moveOver(QDragMoveEvent* event);
    void leave(QDragLeaveEvent* event);
    void drop(QDropEvent* event);

private:
    void showBarAt(QPointF contentPoint);
    void showBar(const QRectF& rect);
    void updateBarArea(const QRectF& rect);
    void dragEnded();
    QList<ImageAsset> draggedAssets(const QUuid& grabbed) const;

    CollectionGridView& m_view;
    ImageLibrary& m_library;
    bool m_barVisible = false;
    QRectF m_barRect;
    Qt::DropAction m_dropOp = Qt::IgnoreAction;
    bool m_draggingSelf = false;
};

} // namespace vt
