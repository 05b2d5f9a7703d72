#pragma once

#include <QTableView>
#include <QUuid>

#include <optional>

namespace vt {

class ListView;

// The list's table: digit keys set labels and (with Alt) ratings, Return
// renames, arrows move and Shift-arrows extend the selection from a fixed row,
// Page keys, Home and End scroll without moving it, Delete removes or trashes;
// a click on the only selected row opens its cell after the double-click
// interval; right-clicking offers the row menu or, below the rows, the sort menu.
// Rows are dragged out and files, tiles and rows dropped between rows.
class KeyTableView : public QTableView {
    Q_OBJECT
public:
    explicit KeyTableView(ListView& owner, QWidget* parent = nullptr);

    bool scrolledAway() const { return m_scrolledAway; }

    void selectAll() override;
    // Rows were resized without telling the table row by row: it lays them
    // out and draws them once.
    void rowHeightsChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void moveSelection(int step);
    void extendRows(int step);
    void scrollPage(bool up);
    void scrollToEdge(bool top);
    bool shiftClick(int row);
    std::optional<int> validExtendCursor() const;
    std::optional<int> keyboardCurrentRow() const;
    std::optional<int> rowOf(const std::optional<QUuid>& id) const;
    std::optional<QUuid> idAt(int row) const;
    void selectRows(const QList<int>& rows);
    int dropGap(const QPoint& position) const;

    ListView& m_owner;
    bool m_scrolledAway = false;
    std::optional<QUuid> m_extendFixedID;
    std::optional<QUuid> m_extendCursorID;
    // The gap a drop in progress would land in; none when no drop is over the table.
    std::optional<int> m_dropRow;
};

} // namespace vt
