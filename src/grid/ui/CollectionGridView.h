#pragma once

#include "filestate/FileNote.h"
#include "grid/GridGeometry.h"
#include "grid/GridSync.h"
#include "library/ImageAsset.h"
#include "library/TileDetails.h"
#include "library/TileTextSize.h"
#include "platform/Published.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <optional>

class QDrag;
class QLineEdit;
class QMenu;
class QMimeData;

namespace vt {

class GridVideoController;
class ImageLibrary;

// The thumbnail grid: the library's shown items as tiles in rows. Only the
// tiles in view are drawn, and only their pictures are asked for, at the
// tile's size in device pixels. The library is the single source of truth:
// the grid follows its shown list, selection, tile look and file states, and
// hands every selection, rating, label, reorder and drop back to it.
class CollectionGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CollectionGridView(ImageLibrary& library, QWidget* parent = nullptr);
    ~CollectionGridView() override;

    ImageLibrary& library() const { return m_library; }

    // ---- Hooks the catalog window wires (all optional)
    // The catalog window's rename confirmation: asks where needed and renames
    // the file. Gets the typed text exactly as typed.
    std::function<void(const QUuid& id, const QString& typedName)> renameRequested;
    // Sends a window command ("moveToTrash:", "copySelectedFiles:",
    // "revealSelectedInFileManager:", "relocateSelected:"); false when nothing
    // answers. Unset: the catalog window found through CatalogWindowRole.
    std::function<bool(const QString& action)> sendCommand;
    // Delete: removes the selected items from the catalog (the files stay),
    // asking first. Unset: the library removes them, undoably, without asking.
    std::function<void()> removeRequested;
    // Whether the window runs a slideshow (Return, digits and menu items wait).
    std::function<bool()> slideshowRunning;
    // Menu items the window adds to a tile's menu: "Open With" at the top
    // (enabled unless a slideshow runs) and the "GPS Data" item at the end.
    std::function<void(QMenu& menu, bool enabled)> addOpenWithItems;
    std::function<void(QMenu& menu)> addGPSDataItem;
    // Adds the cross-window tiles payload (item ids and file paths) to a drag
    // leaving the grid; the file URLs are already in.
    std::function<void(QMimeData& data, const QList<QPair<QUuid, QString>>& items)> addTilePayload;
    // Tiles dragged from another catalog window. With `at` none: whether the
    // data holds such a payload (from another catalog). With `at`: drops them at
    // that index of the catalog's items, copying or moving; true when taken.
    std::function<bool(const QMimeData& data, std::optional<qsizetype> at, bool copy)> acceptTileDrop;
    // A drop hovers over the grid or has left it; the reorder bar shows or hides.
    std::function<void(bool)> onDragActive;
    std::function<void(bool)> onInsertBar;
    // Runs a drag; QDrag::exec unless a test puts its own in.
    std::function<Qt::DropAction(QDrag& drag)> dragStarter;

    // ---- Following the library
    // Brings the grid into step with the library at once (it also does so one
    // turn after every change of the library).
    void update();
    // Redraws every tile in view; with ids, only those tiles.
    void reloadTiles(const std::optional<QSet<QUuid>>& ids = std::nullopt);
    GridSync::Kind lastSyncKind() const { return m_lastSyncKind; }
    int syncCount() const { return m_syncCount; }
    // The ids whose tiles the last narrow reload redrew.
    const QSet<QUuid>& lastReloaded() const { return m_lastReloaded; }

    // ---- Geometry
    QSizeF itemSize() const { return m_layout.item; }
    int columnCount() const { return m_layout.columns(); }
    const GridGeometry::Layout& layout() const { return m_layout; }
    // A tile's frame in the viewport's coordinates.
    QRect tileRect(int index) const;
    QRect captionRect(int index) const;
    std::optional<int> indexAt(QPoint viewportPoint) const;
    int scrollOffset() const;
    static double captionLineHeight(TileTextSize size);
    bool selectionScrolledAway() const { return m_scrolledAway; }
    void scrollItemIntoView(int index);
    // The pixel side pictures are asked for now.
    int pictureSide() const;
    // Picture requests made since the grid was built (tests and the bench).
    int pictureRequests() const { return m_pictureRequests; }
    // Picture requests not answered yet.
    int picturesInFlight() const { return int(m_inFlight.size()); }

    // What a screen reader says for a tile: its details, label, badges and
    // file state. The grid's accessible description speaks the current item.
    QString spokenLabel(int index) const;

    // ---- Rename in place
    void beginRename(const QUuid& id);
    bool isRenaming() const { return m_editingID.has_value(); }
    QLineEdit* renameEditor() const;
    bool renamePending() const { return m_renameTimer.isActive(); }

    // ---- Menus
    QMenu* tileContextMenu(int index);
    QMenu* backgroundContextMenu();

    // ---- Reordering and drags
    bool insertionBarVisible() const { return m_barVisible; }
    QRectF insertionBarRect() const { return m_barRect; }
    QList<QUuid> draggedIDs(const QUuid& grabbed) const;
    bool dragHasRedItem(const QUuid& grabbed) const;

    GridVideoController& videoController() const { return *m_video; }

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tile;
    struct Press {
        std::optional<int> index;
        QPoint windowPos;
        QPoint viewportPos;
        bool wasDrag = false;
    };
    enum class Tracking { none, waiting, reordering, rubberBand };

    void queueUpdate();
    void applySnapshot();
    void showAssets(const QList<ImageAsset>& items);
    void invalidateItemSize();
    void updateScrollRange();
    std::optional<int> zoomAnchor() const;
    QRectF visibleContentRect() const;

    // Selection
    std::optional<int> indexOf(const QUuid& id) const;
    std::optional<QUuid> keyboardCurrentID() const;
    void syncSelection(const QSet<QUuid>& ids, std::optional<QUuid> lastClicked);
    void selectOnly(int index);
    bool shiftClick(int index);
    void extendRange(int anchorIndex, int clicked, const QUuid& anchor);
    void moveSelection(GridGeometry::ArrowDir dir);
    void extendSelection(GridGeometry::ArrowDir dir);
    void scrollPage(GridGeometry::PageDir dir);
    bool handleKey(QKeyEvent* event);
    void openInMedia(int index);
    void reconcilePlayOnSelectSoon();
    void handleVideoSingleClick(int index);
    bool runCommand(const QString& action);
    bool slideshowOn() const;

    // Pressing and dragging
    void finishClick(const QMouseEvent* release);
    void placeBar(QPoint viewportPos);
    void showBar(const QRectF& rect);
    void hideBar();
    void startDragOut(int grabbed);
    bool outsideWindow(QPoint globalPos) const;
    QList<ImageAsset> draggedAssets(const QUuid& grabbed) const;
    bool isRed(const QUuid& id) const;

    // Tiles
    void paintTile(QPainter& painter, int index, const QRect& rect);
    QImage pictureFor(const ImageAsset& asset, Tile& tile);
    void requestPictures();
    void pictureArrived(const QUuid& id, const QString& key, const std::optional<QImage>& image);
    int turnsFor(const ImageAsset& asset) const;
    QString pictureKey(const ImageAsset& asset) const;
    void endRename(bool commit);
    void placeEditor();
    bool captionHit(int index, QPoint viewportPos) const;

    struct Caption {
        QFont font;
        double lineHeight = 0;
        int size = -1;
    };
    const Caption& caption() const;

    ImageLibrary& m_library;
    mutable Caption m_caption;
    Subscription m_willChange;
    Subscription m_playing;
    Subscription m_pictures;
    bool m_updateQueued = false;

    // What the tiles show now.
    QList<ImageAsset> m_shown;
    QHash<QUuid, int> m_indexByID;
    QList<QUuid> m_shownIDs;
    QSet<QUuid> m_highlight;
    QSet<QUuid> m_missing;
    QSet<QUuid> m_changed;
    QHash<QUuid, FileNote> m_notes;
    QHash<QUuid, int> m_lastOrientationEdits;
    std::optional<std::uint64_t> m_lastRevision;
    std::optional<int> m_lastFilterRevision;
    double m_lastThumbnailSize = -1;
    TileDetails m_lastDetails = TileDetails::fileName;
    TileTextSize m_lastTextSize = TileTextSize::small;
    std::uint64_t m_lastTileTextRevision = 0;
    int m_lastRevealRequest = 0;
    GridSync::Kind m_lastSyncKind = GridSync::Kind::plain;
    int m_syncCount = 0;
    QSet<QUuid> m_lastReloaded;
    GridGeometry::Layout m_layout;
    bool m_initialScrollDone = false;

    // Per-tile drawing state, kept for the tiles in view only.
    QHash<QUuid, Tile*> m_tiles;
    QSet<QUuid> m_failed;
    QHash<QString, QUuid> m_inFlight;
    QList<QPair<QUuid, QString>> m_wanted;
    int m_pictureRequests = 0;

    // Selection state.
    bool m_scrolledAway = false;
    std::optional<QUuid> m_extendFixed;
    std::optional<QUuid> m_extendCursor;
    QSet<QUuid> m_extendSelected;

    // Rename in place.
    QPointer<QLineEdit> m_editor;
    std::optional<QUuid> m_editingID;
    QString m_editingOriginal;
    bool m_editCancelled = false;
    QTimer m_renameTimer;
    QUuid m_renameID;

    // Presses.
    std::optional<Press> m_lastPress;
    Tracking m_tracking = Tracking::none;
    QPoint m_pressWindowPos;
    QPoint m_pressViewportPos;
    int m_grabbed = -1;
    bool m_pressOnName = false;
    bool m_pressWasSole = false;
    bool m_pressInMulti = false;
    Qt::KeyboardModifiers m_pressModifiers;
    QTimer m_playClickTimer;
    int m_playClickIndex = -1;
    QRectF m_rubberBand;
    std::optional<double> m_pinchBase;
    double m_pinchCumulative = 0;
    QSet<QUuid> m_rubberBase;

    // Insertion bar and drops.
    bool m_barVisible = false;
    QRectF m_barRect;
    Qt::DropAction m_dropOp = Qt::IgnoreAction;
    bool m_draggingSelf = false;

    GridVideoController* m_video = nullptr;
};

} // namespace vt
