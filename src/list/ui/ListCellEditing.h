#pragma once

#include "library/MetaField.h"
#include "list/ui/ListCellDelegate.h"

#include <QPair>
#include <QString>
#include <QUuid>

#include <optional>

class QLineEdit;
class QTimer;

namespace vt {

class ImageLibrary;
class ListView;

// In-place editing of the list's cells, one edit at a time: the name column
// ends in a rename on disk through the list's hook, a metadata column in one
// text edit of the library. Tab and Shift-Tab open the next editable cell
// after the edit has closed; a click on the only selected row opens its cell
// once the double-click interval has passed. Main thread.
class ListCellEditing {
public:
    ListCellEditing(ListView& view, ImageLibrary& library, ListCellDelegate& delegate);

    // Opens the cell of an item in a column (nothing when an edit is open, the
    // file is unavailable, the column is not editable or not shown).
    void begin(const QUuid& id, const QString& columnID);
    bool isEditing() const { return m_editingID.has_value(); }
    // The open editor; null when none is open.
    QLineEdit* editor() const { return m_editor; }

    // A pending click-to-edit.
    void scheduleClickEdit(const QUuid& id, const QString& columnID);
    void cancelClickEdit();

private:
    void committed(const QString& typed, ListCellDelegate::Movement movement);
    void end();

    ListView& m_view;
    ImageLibrary& m_library;
    ListCellDelegate& m_delegate;
    std::optional<QUuid> m_editingID;
    std::optional<MetaField> m_editingField;
    QString m_editingColumnID;
    QString m_editingOriginal;
    QLineEdit* m_editor = nullptr;
    QTimer* m_clickEdit = nullptr;
    std::optional<QPair<QUuid, QString>> m_clickEditTarget;
};

} // namespace vt
