#pragma once

#include "library/ImageAsset.h"
#include "library/ListColumnSpec.h"
#include "library/ViewMode.h"
#include "list/ListRowHeights.h"
#include "list/ListRules.h"
#include "list/ui/ListRowMenu.h"
#include "list/ui/ListSortMenu.h"
#include "platform/Published.h"

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QMimeData;
class QMenu;

namespace vt {

class CatalogPictures;
class ListCellEditing;
class ListDragDrop;
class ImageLibrary;
class KeyTableView;
class ListCellDelegate;
class ListTableModel;
struct ShownPlace;

// The list mode of a catalog window: the library's shown items as the rows of a
// table with a thumbnail column and the catalog's chosen metadata columns.
// Selection, sort, shown list and column layout live in the library: the list
// follows them on the turn after they change and writes the user's changes back
// there; edits go through the library's setters, so each is one undo step.
class ListView : public QWidget {
    Q_OBJECT
public:
    // What other parts of the window lend the list; each may be left empty.
    struct Hooks {
        // Adds the token-checked tiles payload of the dragged items (id and
        // path, in the order shown) to a row drag leaving this catalog.
        std::function<void(
            QMimeData& data, const QUuid& sourceDocument, const QList<QPair<QUuid, QString>>& items)>
            addTilesToDrag;
        // Takes a drop of tiles from another catalog window at an index of the
        // library's items, copying or moving; true when the drop carried such
        // tiles and was taken. Tiles of this catalog are refused by it.
        std::function<bool(const QMimeData& data, ImageLibrary& into, qsizetype at, bool copy)>
            acceptTilesDrop;
        // Renames the item's file on disk after the window's questions; true
        // when renamed. Without it the name cell cannot be committed.
        std::function<bool(ImageLibrary& library, const QUuid& id, const QString& typedName)> rename;
        // Ctrl+Backspace or Ctrl+Delete: the selected files to the Trash.
        std::function<void(const QStringList& paths)> moveToTrash;
        // Backspace or Delete: asks, then removes the selected items from the
        // catalog (files stay).
        std::function<void()> removeSelected;
        // Double-click on an item whose file is missing, or was replaced.
        std::function<void(const QUuid& id)> missingFileAlert;
        std::function<void(const QUuid& id)> replacedFileAlert;
        // A refused row drag ended nowhere: tells why the items cannot leave.
        std::function<void(const QList<QUuid>& ids)> refusedDragAlert;
        // The row menu's "Open With" items and "GPS Data" submenu.
        std::function<void(QMenu& menu)> addOpenWith;
        std::function<void(QMenu& menu)> addGPSData;
        // True while the window's slideshow runs.
        std::function<bool()> slideshowRunning;
        // The application's symbols by name and colour, for rows without a
        // picture; without one the desktop's icon of the kind is drawn.
        std::function<QIcon(const QString& name, const QColor& colour)> symbol;
    };

    // The rows' pictures are asked of the catalog's pictures.
    ListView(ImageLibrary& library, CatalogPictures& pictures, QWidget* parent = nullptr);
    ~ListView() override;

    Hooks hooks;

    ImageLibrary& library() const { return m_library; }
    KeyTableView* table() const { return m_table; }
    ListTableModel* model() const { return m_model; }

    // Brings the table up to date with the library now (it also happens on the
    // turn after every change of the library).
    void update();
    // How often a new list of the same rows was compared row by row, for want
    // of knowing which of its items changed.
    int rowWalks() const { return m_rowWalks; }
    // File-state entries walked to find the rows whose rank changed.
    qsizetype rankVisits() const { return m_rankVisits; }
    // How many row heights were worked out.
    int rowHeightsWorkedOut() const { return m_heights.heightsWorkedOut(); }

    // In-place editing. Opens the cell of an item in a column (nothing when an
    // edit is open, the file is unavailable, the column is not editable or not
    // shown); the window's rename command calls it with "name".
    void beginEdit(const QUuid& id, const QString& columnID);
    bool isEditing() const;
    // The open editor of an in-place edit; null when none is open.
    QLineEdit* editor() const;
    void rowDoubleClicked(int row);
    bool slideshowRunning() const { return hooks.slideshowRunning && hooks.slideshowRunning(); }

    // The header's column menu and the sort menu of the space below the rows.
    QMenu* columnMenu() const { return m_columnMenu; }
    void fillSortMenu(QMenu& menu) { ListSortMenu::fill(menu, m_library, this); }
    // The row menu for a click on a row in a column.
    void fillRowMenu(QMenu& menu, int row, const QString& columnID)
    {
        ListRowMenu::fill(menu, *this, row, columnID);
    }

    // Dragging rows out and dropping onto the list (ListDragDrop).
    void startRowDrag(const QList<int>& rows);
    QMimeData* beginRowDrag(const QList<int>& rows);
    void endRowDrag(Qt::DropAction done);
    bool refusedDrag() const;
    bool canDrop(const QMimeData& data, QObject* source) const;
    bool drop(const QMimeData& data, QObject* source, int row, bool copy);
    std::optional<QList<QUuid>> draggedIDs() const;

    // A pending click-to-edit (a click on the only selected row), the edit
    // itself (ListCellEditing).
    void scheduleClickEdit(const QUuid& id, const QString& columnID);
    void cancelClickEdit();

    // The row that shows the item; none when it is not shown.
    std::optional<int> rowOf(const QUuid& id) const;
    // Column index of an identifier in the model; none when not shown.
    std::optional<int> columnOf(const QString& columnID) const;

    // The table's selected rows become the library's selection; the anchor
    // becomes the item of the highest selected row.
    void selectRowsInLibrary();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The list stays made while the window shows another view: shown again,
    // it opens on the selection, as when it was first made.
    void showEvent(QShowEvent* event) override;

private:
    void scheduleUpdate();
    void reconcileColumns();
    void captureColumnLayout();
    void syncSelection();
    void syncSortIndicator();
    void applyListSize();
    // The rows the table shows get the heights of their items' shapes, worked
    // out as they come into view; every other row keeps the square height of
    // the list size, or the height it had when it was last shown.
    void fitShownRows();
    bool fitRowsInView();
    // Every row back to the square height.
    void squareAllRows();
    // True when the row's height changed.
    bool setRowHeight(int row, ListSize size, double fontSize);
    static double systemFontSize();
    std::optional<QSize> decodedPictureSize(const ImageAsset& item) const;
    void headerClicked(int logical);
    void sectionMoved(int logical, int oldVisual, int newVisual);
    void sectionResized(int logical, int oldSize, int newSize);
    void tableSelectionChanged();
    void keepFirstSelectedRowVisible();
    void takeFocusIfNeeded();
    ListRules::FileStateInputs currentFileState() const;
    std::array<quint64, 5> editRevisions() const;
    bool editsSame() const;
    void recordEdits();
    void buildColumnMenu();

    ImageLibrary& m_library;
    KeyTableView* m_table = nullptr;
    ListTableModel* m_model = nullptr;
    ListCellDelegate* m_delegate = nullptr;
    QMenu* m_columnMenu = nullptr;
    std::vector<Subscription> m_subscriptions;
    bool m_updateScheduled = false;

    bool m_syncingSelection = false;
    // The library's selection the table was last made to show, while nothing else changed it.
    std::optional<QSet<QUuid>> m_shownSelection;
    bool m_applyingUpdate = false;
    bool m_reconcilingColumns = false;
    bool m_syncingSortIndicator = false;
    quint64 m_lastRevision = ~0ull;
    int m_lastFilterRevision = -1;
    int m_lastRevealRequest = 0;
    bool m_didInitialSelectionScroll = false;
    std::optional<quint64> m_lastFileState;
    ListRules::FileStateInputs m_lastFileStateInputs;
    qsizetype m_rankVisits = 0;
    QList<ImageAsset> m_lastRows;
    // The library's items revision when m_lastRows were all of its items.
    std::optional<quint64> m_lastRowsMark;
    int m_rowWalks = 0;
    // The revisions of the edit maps last drawn; no copy is kept, so that the
    // library changes its maps in place.
    std::array<quint64, 5> m_lastEditRevisions {};
    quint64 m_lastOrientationsRevision = 0;
    std::optional<ListSize> m_lastListSize;
    ListRowHeights m_heights;
    bool m_fittingRows = false;
    bool m_fitAgain = false;
    // The list size changed: the selection is brought into view once the rows
    // shown have their heights.
    bool m_keepSelectionAfterHeights = false;
    QList<ListColumnSpec> m_lastAppliedColumns;
    bool m_columnsApplied = false;

    std::unique_ptr<ListCellEditing> m_editing;
    std::unique_ptr<ListDragDrop> m_dragDrop;
};

} // namespace vt
