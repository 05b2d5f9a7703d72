/*
 * Turns keys, clicks and drags on the table into selection changes, library edits and calls on the
 * owning list view. The ends of a Shift extension are kept as item identifiers and looked up as
 * rows at each use, so they follow their items when rows change places. An extension counts only
 * while the selection still matches it, so other ways of selecting need not reset it. Page, Home
 * and End scrolling sets a flag that makes the next plain arrow key return to the selection before
 * it moves again. Red frames and the drop line are painted over the finished cells.
 */
#include "list/ui/KeyTableView.h"

#include "library/ImageLibrary.h"
#include "library/LabelColor.h"
#include "list/ListRules.h"
#include "list/ui/ListTableModel.h"
#include "list/ui/ListView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>

namespace vt {
namespace {

// Qt numbers Key_0 to Key_9 in sequence, so the difference is the digit itself: Key_7 gives 7.
// Keypad digits carry the same key codes and differ only in a modifier.
std::optional<int> digitOf(const QKeyEvent& event)
{
    const int key = event.key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    return std::nullopt;
}

// The red of a file that cannot be used, lighter on a dark background.
QColor fileStatusRed(const QPalette& palette)
{
    // The theme counts as dark when the colour behind the cells is below half lightness.
    const bool dark = palette.color(QPalette::Base).lightnessF() < 0.5;
    return dark ? QColor::fromRgbF(0.88f, 0.28f, 0.30f) : QColor::fromRgbF(0.66f, 0.18f, 0.20f);
}

} // namespace

KeyTableView::KeyTableView(ListView& owner, QWidget* parent)
    : QTableView(parent)
    , m_owner(owner)
{
}

// An absent identifier has no row, so callers can pass the anchor or an extension end without
// testing it first.
std::optional<int> KeyTableView::rowOf(const std::optional<QUuid>& id) const
{
    if (!id)
        return std::nullopt;
    return m_owner.rowOf(*id);
}

std::optional<QUuid> KeyTableView::idAt(int row) const
{
    const ImageAsset* item = m_owner.model()->itemAt(row);
    return item ? std::optional<QUuid>(item->id()) : std::nullopt;
}

// Joins consecutive rows into ranges and applies them in one call, replacing the old selection.
// Rows 2, 3, 4 and 7 become the ranges 2 to 4 and 7 to 7. Rows should come in ascending order, or
// runs are not joined; an empty list clears the selection.
void KeyTableView::selectRows(const QList<int>& rows)
{
    QItemSelection selection;
    const int lastColumn = std::max(0, model()->columnCount() - 1);
    int first = -1;
    // Starting at -2 makes row 0 open a run. With -1, row 0 would look like a continuation and be
    // lost.
    int previous = -2;
    auto close = [&] {
        if (first >= 0)
            selection.append(
                QItemSelectionRange(model()->index(first, 0), model()->index(previous, lastColumn)));
    };
    for (const int row : rows) {
        if (row != previous + 1) {
            close();
            first = row;
        }
        previous = row;
    }
    // The last run has no later row to end it, so it is closed here.
    close();
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// Gives the moving end's row only while the selection is exactly the closed range between the two
// stored ends. With ends at rows 3 and 6, four rows must be selected, all between 3 and 6.
// Otherwise the extension is stale and callers start afresh.
std::optional<int> KeyTableView::validExtendCursor() const
{
    const auto fixed = rowOf(m_extendFixedID);
    const auto cursor = rowOf(m_extendCursorID);
    const int count = model()->rowCount();
    if (!fixed || !cursor || *fixed >= count || *cursor >= count)
        return std::nullopt;
    const QModelIndexList selected = selectionModel()->selectedRows();
    const int low = std::min(*fixed, *cursor);
    const int high = std::max(*fixed, *cursor);
    if (selected.size() != high - low + 1)
        return std::nullopt;
    // The counts already agree and the selected rows are distinct, so finding none outside the
    // range proves that it has no holes.
    for (const QModelIndex& index : selected) {
        if (index.row() < low || index.row() > high)
            return std::nullopt;
    }
    return cursor;
}

// The row arrow keys start from: the library's anchor if it is selected, else the topmost selected
// row. The minimum is searched for because selectedRows() promises no order.
std::optional<int> KeyTableView::keyboardCurrentRow() const
{
    const auto anchor = rowOf(m_owner.library().anchorID.get());
    if (anchor && selectionModel()->isRowSelected(*anchor, {}))
        return anchor;
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.isEmpty())
        return std::nullopt;
    int first = selected.first().row();
    for (const QModelIndex& index : selected)
        first = std::min(first, index.row());
    return first;
}

// Expects at least one row, which keyPressEvent checks before calling.
void KeyTableView::moveSelection(int step)
{
    const int count = model()->rowCount();
    // After scrolling away, the first arrow press only brings the topmost selected row back into
    // view and clears the flag; the selection moves from the next press on.
    if (m_scrolledAway) {
        const QModelIndexList selected = selectionModel()->selectedRows();
        if (!selected.isEmpty()) {
            int first = selected.first().row();
            for (const QModelIndex& index : selected)
                first = std::min(first, index.row());
            scrollTo(model()->index(first, 0));
        }
        m_scrolledAway = false;
        return;
    }
    // With nothing selected the target stays 0, so either direction selects the first row.
    int target = 0;
    if (const auto cursor = validExtendCursor())
        target = ListRules::clampedRow(*cursor, step, count);
    else if (const auto current = keyboardCurrentRow())
        target = ListRules::clampedRow(*current, step, count);
    // A plain move ends any extension, so the next Shift-arrow starts from the new row.
    m_extendFixedID.reset();
    m_extendCursorID.reset();
    selectRows({ target });
    scrollTo(model()->index(target, 0));
}

// Moves one end of the range while the other stays fixed, then replaces the selection with the
// rows between them. Moving back towards the fixed row therefore shrinks the selection, and
// passing it grows the selection on the other side.
void KeyTableView::extendRows(int step)
{
    const int count = model()->rowCount();
    if (count == 0)
        return;
    m_scrolledAway = false;
    if (!validExtendCursor()) {
        const QModelIndexList selected = selectionModel()->selectedRows();
        if (selected.isEmpty()) {
            selectRows({ 0 });
            scrollTo(model()->index(0, 0));
            return;
        }
        // The selection is not empty here, so keyboardCurrentRow() has a row to give and can be
        // dereferenced. Both ends start on it, which drops other selected rows once the range is
        // applied.
        const auto start = keyboardCurrentRow();
        m_extendFixedID = idAt(*start);
        m_extendCursorID = m_extendFixedID;
    }
    const auto fixed = rowOf(m_extendFixedID);
    const auto cursor = rowOf(m_extendCursorID);
    if (!fixed || !cursor)
        return;
    const int moved = ListRules::clampedRow(*cursor, step, count);
    m_extendCursorID = idAt(moved);
    selectRows(ListRules::closedRange(*fixed, moved));
    scrollTo(model()->index(moved, 0));
}

// Leaves the selection alone and sets the flag that moveSelection reads. A page is at least 1, so
// a viewport without height still scrolls.
void KeyTableView::scrollPage(bool up)
{
    QScrollBar* bar = verticalScrollBar();
    const int page = std::max(1, viewport()->height());
    bar->setValue(std::clamp(bar->value() + (up ? -page : page), bar->minimum(), bar->maximum()));
    m_scrolledAway = true;
}

void KeyTableView::scrollToEdge(bool top)
{
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(top ? bar->minimum() : bar->maximum());
    m_scrolledAway = true;
}

// Selects through the library rather than the selection model, since the label, rating and trash
// keys take their targets from the library.
void KeyTableView::selectAll()
{
    m_owner.library().selectAll();
}

void KeyTableView::rowHeightsChanged()
{
    // Refits the scroll bars to the new total height; the repaint after it is only queued.
    updateGeometries();
    viewport()->update();
}

// The order of the tests matters: each branch that handles a key returns, and only keys left over
// reach the base table, which would otherwise also act on them, for instance by searching for
// typed text.
void KeyTableView::keyPressEvent(QKeyEvent* event)
{
    ImageLibrary& library = m_owner.library();
    // Leaves out the keypad bit, so the exact comparisons below also hold for keys pressed on the
    // keypad.
    const Qt::KeyboardModifiers mods
        = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    const int key = event->key();
    const auto digit = digitOf(*event);
    const bool slideshow = m_owner.slideshowRunning();
    const ImageLibrary::IDSet selected = library.selectedIDs.get();

    // Alt with 0 to 5: the rating.
    if (digit && *digit <= 5 && mods == Qt::AltModifier) {
        // The key is used up even when no rating is set, so Alt with a digit does not fall through
        // to the label branch or the base table.
        if (!selected.isEmpty() && !slideshow)
            library.setRating(*digit, selected);
        return;
    }
    // A digit: the colour label (0 clears it).
    if (digit && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // Some layouts, such as the French one, type digits with Shift held. Shift is therefore
        // accepted when the text really is a digit or the key is on the keypad.
        const bool typedDigit = event->text().size() == 1 && event->text().at(0).isDigit();
        if (!(mods & Qt::ShiftModifier) || keypad || typedDigit) {
            if (!selected.isEmpty())
                library.setLabel(LabelColors::fromRawValue(*digit), selected);
            return;
        }
    }
    // Return renames in place.
    if (((key == Qt::Key_Return && (mods == Qt::NoModifier || mods == Qt::AltModifier))
            || (key == Qt::Key_Enter && mods == Qt::NoModifier))) {
        if (!slideshow && selected.size() == 1)
            m_owner.beginEdit(*selected.cbegin(), QStringLiteral("name"));
        return;
    }
    // These two combinations are swallowed here because the arrow branch further down does not
    // look at them and would move the selection.
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && mods == Qt::AltModifier)
        return;
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && mods == Qt::ControlModifier)
        return;
    const bool arrow
        = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
    // Left and Right step through rows just as Up and Down do. The value has a meaning only when
    // `arrow` is true.
    const int step = key == Qt::Key_Up || key == Qt::Key_Left ? -1 : 1;
    if (arrow && mods == Qt::ShiftModifier) {
        extendRows(step);
        return;
    }
    if (model()->rowCount() > 0) {
        if (arrow) {
            moveSelection(step);
            return;
        }
        switch (key) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            scrollPage(key == Qt::Key_PageUp);
            return;
        case Qt::Key_Home:
        case Qt::Key_End:
            scrollToEdge(key == Qt::Key_Home);
            return;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            // With Ctrl but no trash hook, the key goes to the base table; it does not turn into a
            // plain removal.
            if (mods & Qt::ControlModifier) {
                if (m_owner.hooks.moveToTrash) {
                    m_owner.hooks.moveToTrash(library.selectedURLs());
                    return;
                }
            } else if (m_owner.hooks.removeSelected) {
                // After this key has been handled: it asks first.
                auto remove = m_owner.hooks.removeSelected;
                // The lambda owns a copy of the hook, and with the table as context the call is
                // dropped if the table is destroyed first.
                QTimer::singleShot(0, this, [remove] { remove(); });
                return;
            }
            break;
        default:
            break;
        }
    }
    QTableView::keyPressEvent(event);
}

// Selects from a base row to the clicked one. The base is the fixed end of a current extension,
// else the library's anchor. Returns false without a usable base, and the press is then handled as
// an ordinary one.
bool KeyTableView::shiftClick(int row)
{
    ImageLibrary& library = m_owner.library();
    std::optional<QUuid> base;
    if (validExtendCursor() && m_extendFixedID)
        base = m_extendFixedID;
    else
        base = library.anchorID.get();
    if (!base)
        return false;
    const auto baseRow = rowOf(base);
    if (!baseRow || *baseRow >= model()->rowCount())
        return false;
    selectRows(ListRules::closedRange(*baseRow, row));
    // Set after the rows are selected, so the base is the anchor whatever the selection change did
    // to it. Storing both ends lets Shift-arrows carry on from the clicked row.
    library.anchorID.set(base);
    m_extendFixedID = base;
    m_extendCursorID = idAt(row);
    return true;
}

void KeyTableView::mousePressEvent(QMouseEvent* event)
{
    // A new press drops a waiting edit, so the second press of a double click does not open the
    // cell.
    m_owner.cancelClickEdit();
    const QModelIndex index = indexAt(event->position().toPoint());
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (event->button() == Qt::LeftButton && index.isValid()) {
        const QString columnID = index.data(ListTableModel::ColumnIDRole).toString();
        // Read before the base class handles the press. Afterwards the clicked row would already
        // be selected, and a first click would look like a click on the only selected row.
        const QModelIndexList selected = selectionModel()->selectedRows();
        const bool onlyThisRow = selected.size() == 1 && selected.first().row() == index.row();
        if (!(mods & (Qt::ShiftModifier | Qt::ControlModifier)) && ListRules::isEditable(columnID)
            && onlyThisRow && !m_owner.slideshowRunning()) {
            if (const auto id = idAt(index.row()))
                m_owner.scheduleClickEdit(*id, columnID);
        }
        if ((mods & Qt::ShiftModifier) && !(mods & Qt::ControlModifier) && shiftClick(index.row()))
            return;
    }
    QTableView::mousePressEvent(event);
    // The anchor follows only if the press left the row selected: a Ctrl-click may just have
    // deselected it. Shift is left out because the anchor is the base of the range.
    if (event->button() == Qt::LeftButton && index.isValid() && !(mods & Qt::ShiftModifier)
        && selectionModel()->isRowSelected(index.row(), {})) {
        ImageLibrary& library = m_owner.library();
        const auto id = idAt(index.row());
        if (id && library.anchorID.get() != id)
            library.anchorID.set(id);
    }
}

// A left double click does not reach the base class, so the owner alone decides what it does.
// Below the rows, rowAt() gives -1 and that is passed on.
void KeyTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_owner.cancelClickEdit();
    if (event->button() != Qt::LeftButton) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    m_owner.rowDoubleClicked(rowAt(int(event->position().y())));
}

void KeyTableView::contextMenuEvent(QContextMenuEvent* event)
{
    const QPoint at = event->pos();
    const int row = rowAt(at.y());
    QMenu menu(this);
    if (row < 0) {
        m_owner.fillSortMenu(menu);
    } else {
        // Right-clicking inside a selection keeps all of it; a row outside it becomes the only
        // selected one before the menu is filled.
        if (!selectionModel()->isRowSelected(row, {}))
            selectRows({ row });
        const int column = columnAt(at.x());
        const QString columnID = column >= 0
            ? model()->headerData(column, Qt::Horizontal, ListTableModel::ColumnIDRole).toString()
            : QString();
        m_owner.fillRowMenu(menu, row, columnID);
    }
    menu.exec(event->globalPos());
}

void KeyTableView::startDrag(Qt::DropActions)
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    // Selection order is not row order, so the rows are sorted before the owner gets them.
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() && currentIndex().isValid())
        rows.append(currentIndex().row());
    if (!rows.isEmpty())
        m_owner.startRowDrag(rows);
}

// A gap is numbered by the row below it. Over row 2 of five rows the gap is 2, and below the last
// row it is 5.
int KeyTableView::dropGap(const QPoint& position) const
{
    const int row = rowAt(position.y());
    return row < 0 ? model()->rowCount() : row;
}

void KeyTableView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!m_owner.canDrop(*event->mimeData(), event->source())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void KeyTableView::dragMoveEvent(QDragMoveEvent* event)
{
    const QMimeData& data = *event->mimeData();
    if (!m_owner.canDrop(data, event->source())) {
        m_dropRow.reset();
        event->ignore();
        viewport()->update();
        return;
    }
    m_dropRow = dropGap(event->position().toPoint());
    // Rows of this table are moved whatever keys are held. From elsewhere, tiles are moved unless
    // Alt is down, and other data is copied.
    const bool fromHere = event->source() == this && m_owner.draggedIDs();
    const bool copy = !fromHere
        && (event->modifiers() & Qt::AltModifier || !data.hasFormat(QStringLiteral("com.vantorelle.tiles")));
    event->setDropAction(fromHere ? Qt::MoveAction : copy ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
    viewport()->update();
}

void KeyTableView::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_dropRow.reset();
    viewport()->update();
    QTableView::dragLeaveEvent(event);
}

void KeyTableView::dropEvent(QDropEvent* event)
{
    // Worked out from the drop position itself. The marker is cleared before the owner acts, so no
    // line remains if the drop is refused.
    const int row = dropGap(event->position().toPoint());
    m_dropRow.reset();
    viewport()->update();
    const bool copy = event->modifiers() & Qt::AltModifier;
    if (m_owner.drop(*event->mimeData(), event->source(), row, copy))
        event->acceptProposedAction();
    else
        event->ignore();
}

void KeyTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The list chooses the next cell itself.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem)
        hint = QAbstractItemDelegate::NoHint;
    QTableView::closeEditor(editor, hint);
}

// The base table paints first, so a frame can run across all columns without cells covering it. An
// empty table is still drawn on while a drop is over it.
void KeyTableView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    const int count = model() ? model()->rowCount() : 0;
    if (count == 0 && !m_dropRow)
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    if (count > 0) {
        const int first = std::max(0, rowAt(0));
        int last = rowAt(viewport()->height() - 1);
        // rowAt() gives -1 when the rows end above the viewport's bottom; the last row is then the
        // limit.
        if (last < 0)
            last = count - 1;
        const ImageLibrary& library = m_owner.library();
        QPen pen(fileStatusRed(palette()));
        pen.setWidthF(1.5);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        for (int row = first; row <= last; ++row) {
            const ImageAsset* item = m_owner.model()->itemAt(row);
            if (!item || !library.fileUnavailableReason(item->id()))
                continue;
            const QRectF band(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
            // The 0.75 is half the pen's width of 1.5 and keeps the whole stroke inside the row.
            painter.drawRoundedRect(band.adjusted(10.75, 0.75, -10.75, -0.75), 6, 6);
        }
    }
    if (m_dropRow) {
        // The line lies on the top edge of the row below the gap, or on the bottom edge of the
        // last row, or at 0 in an empty table.
        const int y = *m_dropRow < count
            ? rowViewportPosition(*m_dropRow)
            : (count > 0 ? rowViewportPosition(count - 1) + rowHeight(count - 1) : 0);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawLine(QPointF(4, y), QPointF(viewport()->width() - 4, y));
    }
}

} // namespace vt
