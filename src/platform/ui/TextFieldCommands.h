#pragma once

#include "platform/CommandResponder.h"

#include <QPointer>
#include <QWidget>

namespace vt {

// The editing commands of the text field that has the keyboard focus: cut,
// copy, paste, select all, and undo and redo of the typing.
class TextFieldCommands : public CommandResponder {
public:
    // The focus widget when it is a text field (line edit, text edit, plain
    // text edit, spin box, editable combo box); null otherwise.
    static QWidget* textField(QWidget* focus);
    // Whether the text field has nothing of its own to undo and leaves Undo
    // and Redo to the window (FieldUndo).
    static bool leavesUndoToWindow(const QWidget* field);

    void setField(QWidget* field) { m_field = field; }
    QWidget* field() const { return m_field; }

    bool answers(const QString& action) const override;
    bool validateMenuItem(MenuItemState& item) override;
    void perform(const MenuItemState& item) override;

private:
    QPointer<QWidget> m_field;
};

} // namespace vt
