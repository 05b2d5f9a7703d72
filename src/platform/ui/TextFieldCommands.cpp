/*
 * Answers the editing menu commands for one text field, held through a guarded pointer that turns
 * null when the widget is destroyed. textField() tells which focus widgets qualify, setField()
 * stores one, and answers(), validateMenuItem() and perform() then work on it. Spin boxes and
 * combo boxes are driven through their inner line edit; the two multi-line editors are driven
 * directly.
 */
#include "platform/ui/TextFieldCommands.h"
#include "platform/ui/FieldPaste.h"
#include "platform/ui/FieldUndo.h"

#include <QAbstractSpinBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vt {

namespace {

const QStringList& editingActions()
{
    static const QStringList actions { QStringLiteral("cut:"), QStringLiteral("copy:"),
        QStringLiteral("paste:"), QStringLiteral("selectAll:"), QStringLiteral("undo:"),
        QStringLiteral("redo:") };
    return actions;
}

// Null for a multi-line editor, a null field or a combo box that cannot be edited; the callers
// then go on to try the text edits.
QLineEdit* lineEditOf(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return line;
    // QAbstractSpinBox keeps its lineEdit() protected, so the editor is looked up as a child.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
        return spin->findChild<QLineEdit*>();
    if (auto* combo = qobject_cast<QComboBox*>(field))
        return combo->lineEdit();
    return nullptr;
}

bool clipboardHasText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

} // namespace

QWidget* TextFieldCommands::textField(QWidget* focus)
{
    if (!focus)
        return nullptr;
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus)
        || qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus))
        return focus;
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->isEditable())
        return focus;
    return nullptr;
}

bool TextFieldCommands::leavesUndoToWindow(const QWidget* field)
{
    // A cast across from QWidget to the interface: a null field, or one that does not implement
    // FieldUndo, gives null and so false.
    const auto* own = dynamic_cast<const FieldUndo*>(field);
    return own && own->leavesUndoToWindow();
}

bool TextFieldCommands::answers(const QString& action) const
{
    // Once the field is destroyed nothing is answered.
    return m_field && editingActions().contains(action);
}

bool TextFieldCommands::validateMenuItem(MenuItemState& item)
{
    bool selection = false;
    bool readOnly = false;
    if (QLineEdit* line = lineEditOf(m_field)) {
        selection = line->hasSelectedText();
        readOnly = line->isReadOnly();
        // Hidden text is never handed to the clipboard.
        if (line->echoMode() != QLineEdit::Normal && item.action != QLatin1String("paste:")
            && item.action != QLatin1String("selectAll:"))
            return false;
    } else if (auto* text = qobject_cast<QTextEdit*>(m_field)) {
        selection = text->textCursor().hasSelection();
        readOnly = text->isReadOnly();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_field)) {
        selection = plain->textCursor().hasSelection();
        readOnly = plain->isReadOnly();
    }
    if (item.action == QLatin1String("cut:"))
        return selection && !readOnly;
    if (item.action == QLatin1String("copy:"))
        return selection;
    if (item.action == QLatin1String("paste:"))
        return !readOnly && clipboardHasText();
    // Select all, undo and redo end here, enabled whatever the selection or the read-only state.
    return true;
}

void TextFieldCommands::perform(const MenuItemState& item)
{
    const QString& a = item.action;
    if (QLineEdit* line = lineEditOf(m_field)) {
        if (a == QLatin1String("cut:"))
            line->cut();
        else if (a == QLatin1String("copy:"))
            line->copy();
        else if (a == QLatin1String("paste:")) {
            // Tested on the inner line edit, so an editor inside a spin box or combo box can bring
            // its own paste too.
            if (auto* own = dynamic_cast<FieldPaste*>(line))
                own->pasteFromClipboard();
            else
                line->paste();
        } else if (a == QLatin1String("selectAll:"))
            line->selectAll();
        else if (a == QLatin1String("undo:"))
            line->undo();
        else if (a == QLatin1String("redo:"))
            line->redo();
        return;
    }
    // The two editors have these slots under the same names but no common base that declares them,
    // hence a generic lambda.
    const auto apply = [&](auto* edit) {
        if (a == QLatin1String("cut:"))
            edit->cut();
        else if (a == QLatin1String("copy:"))
            edit->copy();
        else if (a == QLatin1String("paste:"))
            edit->paste();
        else if (a == QLatin1String("selectAll:"))
            edit->selectAll();
        else if (a == QLatin1String("undo:"))
            edit->undo();
        else if (a == QLatin1String("redo:"))
            edit->redo();
    };
    if (auto* text = qobject_cast<QTextEdit*>(m_field))
        apply(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_field))
        apply(plain);
}

} // namespace vt
