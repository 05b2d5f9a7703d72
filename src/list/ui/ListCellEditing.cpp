/*
 * Runs one edit in place at a time, from the click or call that starts it to the storing of the
 * text and the step to the next cell. begin() records the cell and its original text, and the
 * delegate's callbacks use that record to filter typing and to commit. A set `m_editingID` means
 * an edit is open and blocks another, so each way out has to reach end(). File names go to the
 * rename hook, other fields to the library.
 */
#include "list/ui/ListCellEditing.h"

#include "library/ImageLibrary.h"
#include "list/ListRules.h"
#include "list/ui/KeyTableView.h"
#include "list/ui/ListTableModel.h"
#include "list/ui/ListView.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace vt {
namespace {

// The identifiers of the header's shown columns, in the order shown.
QStringList shownColumnsInOrder(const KeyTableView& table, const ListTableModel& model)
{
    QStringList ids;
    const QHeaderView* header = table.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        // Users can drag columns to new places, so the header is walked by visual position, while
        // the model's list is indexed by logical one.
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            ids.append(model.columns().value(logical));
    }
    return ids;
}

} // namespace

ListCellEditing::ListCellEditing(ListView& view, ImageLibrary& library, ListCellDelegate& delegate)
    : m_view(view)
    , m_library(library)
    , m_delegate(delegate)
{
    m_clickEdit = new QTimer(&view);
    m_clickEdit->setSingleShot(true);
    QObject::connect(m_clickEdit, &QTimer::timeout, &view, [this] {
        // The target is moved out of the member first, so the references passed on stay valid when
        // begin() clears that member.
        if (const auto target = std::exchange(m_clickEditTarget, std::nullopt))
            m_view.beginEdit(target->first, target->second);
    });

    delegate.committed = [this](const QModelIndex&, const QString& typed, ListCellDelegate::Movement how) {
        committed(typed, how);
    };
    delegate.filterTyping = [this](const QModelIndex&, const QString& typed) {
        // For a file name the field is empty and equals neither value, so the typed text passes
        // unchanged.
        if (m_editingField == MetaField::isoCountryCode || m_editingField == MetaField::category)
            return MetaFields::filteredEditInput(*m_editingField, typed);
        return typed;
    };
    // New rows or columns take the open editor away without closing it: the
    // edit ends with it, or no cell could be edited again.
    QObject::connect(view.model(), &QAbstractItemModel::modelAboutToBeReset, &view, [this] {
        if (m_editingID)
            end();
        m_editor = nullptr;
    });
    // Escape closes the editor without committing: the edit ends here.
    QObject::connect(&delegate, &QAbstractItemDelegate::closeEditor, &view, [this] {
        // After a commit, committed() has already ended the edit, and only the editor pointer is
        // left to clear.
        if (m_editingID)
            end();
        m_editor = nullptr;
    });
}

// Waits for the double-click interval, which gives a second click time to cancel the edit.
// Scheduling again replaces the target and restarts the wait.
void ListCellEditing::scheduleClickEdit(const QUuid& id, const QString& columnID)
{
    m_clickEditTarget = qMakePair(id, columnID);
    m_clickEdit->start(QApplication::doubleClickInterval());
}

void ListCellEditing::cancelClickEdit()
{
    m_clickEdit->stop();
    m_clickEditTarget.reset();
}

// Does nothing if an edit is open, the file is unavailable, the column cannot be edited, or the
// cell is not in the table.
void ListCellEditing::begin(const QUuid& id, const QString& columnID)
{
    m_clickEditTarget.reset();
    if (m_editingID)
        return;
    if (m_library.fileUnavailableReason(id))
        return;
    const auto& fields = ListRules::editableFieldByColumnID();
    if (columnID != QLatin1String("name") && !fields.contains(columnID))
        return;
    ListTableModel& model = *m_view.model();
    KeyTableView& table = *m_view.table();
    const auto row = model.rowOf(id);
    const auto column = m_view.columnOf(columnID);
    if (!row || !column)
        return;
    const QModelIndex cell = model.index(*row, *column);
    table.scrollTo(cell);
    m_editingID = id;
    // An empty field stands for the file name; committed() tells the two kinds apart by it.
    m_editingField
        = columnID == QLatin1String("name") ? std::nullopt : std::optional<MetaField>(fields.value(columnID));
    m_editingColumnID = columnID;
    m_editingOriginal = cell.data(Qt::EditRole).toString();
    m_delegate.movement = ListCellDelegate::Movement::other;
    // NoUpdate moves the current cell without touching the selected rows.
    table.selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
    m_editor = nullptr;
    // Set only around edit(), so that the pointer caught is the editor made for this cell.
    m_delegate.editorMade = [this](QLineEdit* editor) { m_editor = editor; };
    table.edit(cell);
    m_delegate.editorMade = nullptr;
    QLineEdit* editor = m_editor;
    // No editor was opened. Without end() the recorded identifier would block later edits.
    if (!editor) {
        end();
        return;
    }
    editor->setFocus(Qt::OtherFocusReason);
    if (columnID == QLatin1String("name")) {
        // The name without its extension.
        const QString name = editor->text();
        const QString suffix = QFileInfo(name).suffix();
        const bool hasExtension = !suffix.isEmpty() && name.size() > suffix.size() + 1;
        // For "scan.tiff" this selects the first 4 of 9 characters. In ".jpg" nothing comes before
        // the dot, so the whole name is selected.
        editor->setSelection(0, hasExtension ? int(name.size() - suffix.size() - 1) : int(name.size()));
    }
}

void ListCellEditing::end()
{
    m_editingID.reset();
    m_editingField.reset();
    m_editingColumnID.clear();
    m_editingOriginal.clear();
}

void ListCellEditing::committed(const QString& typed, ListCellDelegate::Movement movement)
{
    const auto id = m_editingID;
    const auto field = m_editingField;
    const QString columnID = m_editingColumnID;
    const QString original = m_editingOriginal;
    // The record is copied and cleared before anything is stored, so the hook and the library
    // calls below run with no edit marked as open.
    end();
    ListTableModel& model = *m_view.model();
    if (!id || !model.rowOf(*id) || movement == ListCellDelegate::Movement::cancel)
        return;
    // Stays true when the text was not changed, so Tab can walk through cells without editing
    // them.
    bool moves = true;
    if (!field) {
        // The file name: the window asks its questions and renames on disk.
        if (typed != original && m_view.hooks.rename)
            m_view.hooks.rename(m_library, *id, typed);
    } else if (const auto commit = ListRules::commitFor(*field, original, typed)) {
        m_library.setText(*field, commit->value, { *id });
    } else if (typed != original) {
        // An ISO code that is not three letters: the cell shows the stored value again.
        moves = false;
        model.reloadRows({ *id });
    }
    // Tab and Shift-Tab open the next cell after this edit has closed.
    const bool tab = movement == ListCellDelegate::Movement::tab;
    const bool backtab = movement == ListCellDelegate::Movement::backtab;
    if (!(tab || backtab) || !moves)
        return;
    // The rows are listed in the model's present order, taken after the value was stored, and the
    // next cell is looked for in that.
    QList<QUuid> rows;
    rows.reserve(model.rows().size());
    for (const ImageAsset& item : model.rows())
        rows.append(item.id());
    const auto next
        = ListRules::nextEditTarget(shownColumnsInOrder(*m_view.table(), model), rows, *id, columnID, tab);
    if (!next)
        return;
    // The timer only fires from the event loop, so the lambda holds a guarded pointer to the view
    // and its own copy of the target.
    QPointer<ListView> self(&m_view);
    const ListRules::CellTarget target = *next;
    QTimer::singleShot(0, &m_view, [self, target] {
        if (self)
            self->beginEdit(target.id, target.columnID);
    });
}

} // namespace vt
