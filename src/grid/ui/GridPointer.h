#pragma once

#include <QObject>
#include <QPoint>
#include <QRectF>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <optional>

class QMouseEvent;
class QNativeGestureEvent;
class QWheelEvent;

namespace vt {

class CollectionGridView;
class GridDragDrop;
class GridSelection;
class ImageLibrary;
class TileRenameEditor;

// Presses in the thumbnail grid. A press on a tile waits: released within 4
// points it is a click (selecting the tile alone; on a sole selected name it
// begins a rename, elsewhere it toggles a video after the double-click
// interval); moved further it reorders, and once it leaves the window it
// drags the files out. Shift and Ctrl clicks change the selection at once. A
// press on the background clears the selection and a drag there draws a band
// that selects what it meets. A double click on a tile opens it in the media
// view, or explains why its file cannot be used. Ctrl with the wheel and a
// pinch zoom the tiles. Main thread.
class GridPointer : public QObject {
    Q_OBJECT
public:
    GridPointer(CollectionGridView& view, ImageLibrary& library, GridSelection& selection,
        GridDragDrop& dragDrop, TileRenameEditor& rename);

    // Each answers whether it took the event; the grid hands the rest on.
    bool press(QMouseEvent* event);
    void move(QMouseEvent* event);
    bool release(QMouseEvent* event);
    void doubleClick(QMouseEvent* event);
    bool zoom(QWheelEvent* event);
    bool pinch(QNativeGestureEvent* event);

    // The band being drawn, in content coordinates; none when there is none.
    std::optional<QRectF> band() const;

private:
    struct Press {
        std::optional<int> index;
        QPoint windowPos;
        bool wasDrag = false;
    };
    enum class Tracking { none, waiting, reordering, rubberBand };

    void pressOnTile(int hit, Qt::KeyboardModifiers mods);
    void moveBand(QPoint pos);
    void finishClick();
    void openInMedia(int index);
    void toggleVideo(int index);
    bool captionHit(int index, QPoint viewportPos) const;
    bool outsideWindow(QPoint globalPos) const;

    CollectionGridView& m_view;
    ImageLibrary& m_library;
    GridSelection& m_selection;
    GridDragDrop& m_dragDrop;
    TileRenameEditor& m_rename;

    std::optional<Press> m_lastPress;
    Tracking m_tracking = Tracking::none;
    QPoint m_pressWindowPos;
    QPoint m_pressViewportPos;
    int m_grabbed = -1;
    bool m_pressOnName = false;
    bool m_pressWasSole = false;
    bool m_pressInMulti = false;
    QTimer m_playClickTimer;
    int m_playClickIndex = -1;
    QRectF m_rubberBand;
    QSet<QUuid> m_rubberBase;
    std::optional<double> m_pinchBase;
    double m_pinchCumulative = 0;
};

} // namespace vt
