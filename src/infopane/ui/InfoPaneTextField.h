#pragma once

#include "platform/ui/FieldPaste.h"
#include "platform/ui/FieldUndo.h"

#include <QLineEdit>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vt {

// The edit session of one single-line row: whether the text changed since the
// entry began or was last stored, a multi-line paste during one commit, and the
// live field. Made and kept by the row; main thread only.
struct TextEditSession {
    bool isDirty = false;
    std::optional<QString> pastedText;
    QPointer<QLineEdit> textField;
};

// The one-line field of the info pane. It never writes the catalog: it marks
// the row's session dirty on every change and reports the end of an entry
// through onCommit with a reason ("return", "endEditing", "arrow"), or asks the
// row to drop a changed entry through onCancel (Escape). With completions it
// shows the saved values that begin with the typed text under itself.
class InfoPaneTextField : public QLineEdit, public FieldPaste, public FieldUndo {
    Q_OBJECT
public:
    struct Options {
        std::function<void(const QString& reason)> onCommit;
        std::function<void()> onCancel;
        // Suggestions for the typed text; only for list values.
        std::function<QStringList(const QString& typed)> completions;
        // Rewrites the text after every change (a country code upper-cased).
        std::function<QString(const QString& text)> inputFilter;
        // Up and Down, with no suggestions shown, end the entry and go to the item view.
        bool arrowsNavigate = false;
        // Return and a picked suggestion give the focus back to the item view.
        bool releaseFocusOnReturn = false;
        bool takesFocusOnMount = false;
        // The row's label; Ctrl+Tab finds the field's section by the part before a colon.
        QString fieldName;
        // A pasted text with line breaks is committed whole instead of pasted into the line.
        bool keepsPastedLineBreaks = false;
        // The stored value this entry edits, when it edits an existing list value.
        std::optional<QString> ownValue;
        // Empty, with nothing typed to undo, the field leaves Undo and Redo to
        // the window (the add row of a list, which opens empty after each value).
        bool leavesUndoWhileEmpty = false;
    };

    InfoPaneTextField(std::shared_ptr<TextEditSession> session, Options options, QWidget* parent = nullptr);
    ~InfoPaneTextField() override;

    // The row drew again: new functions and settings, same session.
    void setOptions(Options options);
    const Options& options() const { return m_options; }
    QString fieldName() const { return m_options.fieldName; }
    // Called with the field's whole text after a paste holding a line break.
    std::function<void(const QString& whole)> onMultiLinePaste;
    // The field is about to go: it reports nothing any more.
    void detach();

    // The saved spelling of a value typed in another letter case; none when the
    // typed text is the value being edited, or no saved value matches.
    std::optional<QString> sameIgnoringCase(const QString& typed) const;
    void commitPasted(const QString& text);
    // The Edit menu's Paste: the same as the key.
    void pasteFromClipboard() override { paste(); }
    bool leavesUndoToWindow() const override;
    // The row's text shown in the field (not an edit of the user's).
    void showText(const QString& text);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void textWasEdited(const QString& text);
    void pick(const QString& value);
    void paste();
    bool tabKey(QKeyEvent* event);
    void commit(const QString& reason);
    // The box the field sits in shows the focus.
    void showFocus(bool on);

    std::shared_ptr<TextEditSession> m_session;
    Options m_options;
    bool m_isDeleting = false;
    bool m_deletedThisEntry = false;
    qsizetype m_lastLength = 0;
};

} // namespace vt
