#pragma once

#include <QLineEdit>

#include <functional>

namespace vt {

// A text field of a catalog window or the Settings window. It carries the name
// of the field it edits (only the part before the first ":" matters to focus
// cycling) and an optional handler of pastes of several lines. It never takes
// a tab: Tab and Shift+Tab move between the window's stops, Ctrl+Tab and
// Ctrl+Shift+Tab between the info pane's sections, and tabs pasted as text
// become spaces.
class NamedTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit NamedTextField(QWidget* parent = nullptr);

    QString fieldName = QStringLiteral("?");
    // Given the field's whole text as it would be after the paste, tabs turned
    // into spaces; the field itself then inserts nothing.
    std::function<void(const QString& text)> onMultiLinePaste;

    // The paste of the field: what Ctrl+V does.
    void pasteText();
    // The text a paste of `pasted` would leave, with the current selection replaced.
    QString textAfterPaste(const QString& pasted) const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The rule of every text widget of a window for a key press: whether it is a
// tab move, and which; false for other keys and for Meta+Tab.
struct TabKey {
    bool isMove = false;
    bool section = false;
    bool backward = false;
    static TabKey of(int key, Qt::KeyboardModifiers modifiers);
};

} // namespace vt
