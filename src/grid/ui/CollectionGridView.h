#pragma once

#include "filestate/FileNote.h"
#include "grid/GridGeometry.h"
#include "grid/GridSync.h"
#include "grid/ui/GridContextMenu.h"
#include "grid/ui/GridDragDrop.h"
#include "grid/ui/GridSelection.h"
#include "grid/ui/TilePictures.h"
#include "grid/ui/TileRenameEditor.h"
#include "library/ImageAsset.h"
#include "library/ShownPositions.h"
#include "library/TileDetails.h"
#include "library/TileTextSize.h"
#include "platform/Published.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QSet>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QDrag;
class QHelpEvent;
class QLineEdit;
class QMenu;
class QMimeData;

namespace vt {

class CatalogPictures;
class GridKeyboard;
class GridPointer;
class GridVideoController;
class ImageLibrary;
class TilePainter;

// The thumbnail grid: the library's shown items as tiles in rows. Only the
// tiles in view are drawn, and only their pictures are asked for, at the
// tile's size in device pixels. The library is the single source of truth:
// the grid follows its shown list, selection, tile look and file states, and
// hands every selection, rating, label, reorder and drop back to it. The view
// lays out and scrolls and hands its events to the objects beside it: the
// tile painter and pictures, the selection, presses, drags and drops, the
// context menus and the rename editor. Main thread.
class CollectionGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // The tiles' pictures are asked of the catalog's pictures.
    CollectionGridView(ImageLibrary& library, CatalogPictures& pictures, QWidget* parent = nullptr);
    ~CollectionGridView() override;

    ImageLibrary& library() const { return m_library; }
    CatalogPictures& pictures() const { return m_catalogPictures; }

    // ---- Hooks the catalog window wires (all optional)
    // The catalog window's rename confirmation: asks where needed and renames
    // the file. Gets the typed text exactly as typed.
    std::function<void(const QUuid& id, const QString& typedName)> renameRequested;
    // Backspace: removes the selected items from the catalog (the files stay),
    // asking first. Unset: the key does nothing.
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
    // The application's symbols by name and colour, for tiles without a
    // picture of their own; without them such a tile shows its words alone.
    void setSymbols(std::function<QIcon(const QString& name, const QColor& colour)> symbols);

    // ---- Following the library
    // Brings the grid into step with the library at once (it also does so one
    // turn after every change of the library).
    void update();
    // Redraws every tile in view; with ids, only those tiles.
    void reloadTiles(const std::optional<QSet<QUuid>>& ids = std::nullopt);
    // Redraws the tiles in view whose item `which` names.
    void reloadTilesWhere(const std::function<bool(const QUuid&)>& which);
    GridSync::Kind lastSyncKind() const { return m_lastSyncKind; }
    int syncCount() const { return m_syncCount; }
    // How often a new list was compared tile by tile, for want of knowing
    // which of its items changed.
    int tileWalks() const { return m_tileWalks; }
    // The ids whose tiles the last narrow reload redrew.
    const QSet<QUuid>& lastReloaded() const { return m_lastReloaded; }
    // How many items changes of file state were looked for in: only those in
    // view, however many items changed.
    qsizetype fileStateLooks() const { return m_fileStateLooks; }

    // ---- What the tiles show
    const QList<ImageAsset>& shownItems() const { return m_shown; }
    std::optional<int> indexOf(const QUuid& id) const;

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
    bool selectionScrolledAway() const { return m_selection->scrolledAway(); }
    void scrollItemIntoView(int index);
    // The thumbnail size in device pixels, and the pixel side pictures are
    // asked for at now.
    double displayPixel() const;
    int pictureSide() const;
    QString pictureKey(const ImageAsset& asset) const;
    // Picture requests made since the grid was built (tests and the bench).
    int pictureRequests() const { return m_pictures->requests(); }
    // Picture requests not answered yet.
    int picturesInFlight() const { return m_pictures->inFlight(); }

    // What a screen reader says for a tile: its details, label, badges and
    // file state. The grid's accessible description speaks the current item.
    QString spokenLabel(int index) const;

    // ---- Commands
    // Sends a window command ("moveToTrash:", "copySelectedFiles:",
    // "revealSelectedInFileManager:", "relocateSelected:") to the catalog
    // window the view is in; false when nothing answers.
    bool sendWindowCommand(const QString& action);
    bool slideshowOn() const;

    // ---- Rename in place
    void beginRename(const QUuid& id) { m_rename->begin(id); }
    bool isRenaming() const { return m_rename->isEditing(); }
    QLineEdit* renameEditor() const { return m_rename->editor(); }
    bool renamePending() const { return m_rename->pending(); }

    // ---- Menus
    QMenu* tileContextMenu(int index) { return m_menus->forTile(index); }
    QMenu* backgroundContextMenu() { return m_menus->forBackground(); }

    // ---- Reordering and drags
    bool insertionBarVisible() const { return m_dragDrop->barVisible(); }
    QList<QUuid> draggedIDs(const QUuid& grabbed) const { return m_dragDrop->draggedIDs(grabbed); }
    bool dragHasRedItem(const QUuid& grabbed) const { return m_dragDrop->dragHasRedItem(grabbed); }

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

private:
    void queueUpdate();
    void applySnapshot();
    void showAssets(const QList<ImageAsset>& items);
    void invalidateItemSize();
    void updateScrollRange();
    std::optional<int> firstSelectedIndex() const;
    std::optional<int> zoomAnchor() const;
    QRectF visibleContentRect() const;
    bool showToolTip(QHelpEvent* help);
    void paintTile(QPainter& painter, int index, const QRect& rect);
    int turnsFor(const ImageAsset& asset) const;

    ImageLibrary& m_library;
    CatalogPictures& m_catalogPictures;
    Subscription m_willChange;
    Subscription m_playing;
    Subscription m_thumbnailsChanged;
    bool m_updateQueued = false;

    // What the tiles show now.
    QList<ImageAsset> m_shown;
    ShownPositions m_positions;
    // The library's items revision when m_shown was all of its items.
    std::optional<quint64> m_shownMark;
    int m_tileWalks = 0;
    QSet<QUuid> m_missing;
    QSet<QUuid> m_changed;
    QHash<QUuid, FileNote> m_notes;
    qsizetype m_fileStateLooks = 0;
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

    GridVideoController* m_video = nullptr;
    std::unique_ptr<TilePainter> m_painter;
    std::unique_ptr<TilePictures> m_pictures;
    std::unique_ptr<GridSelection> m_selection;
    std::unique_ptr<TileRenameEditor> m_rename;
    std::unique_ptr<GridDragDrop> m_dragDrop;
    std::unique_ptr<GridPointer> m_pointer;
    std::unique_ptr<GridContextMenu> m_menus;
    std::unique_ptr<GridKeyboard> m_keyboard;
};

} // namespace vt
