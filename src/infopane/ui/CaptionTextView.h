#pragma once

#include <QPlainTextEdit>
#include <QPointer>

#include <functional>
#include <memory>

namespace vt {

// The edit session of the caption row: dirty since the entry began or was last
// stored, and the live text view. Main thread only.
struct CaptionEditSession {
    bool isDirty = false;
    QPointer<QPlainTextEdit> textView;
};

// The caption's text view: Return inserts a line break, Enter on the keypad
// ends the entry, Tab and Shift+Tab move the focus, Up on the first line and
// Down on the last leave for the item view; tabs never enter the caption. It
// reports the end of an entry through onCommit ("keypad-enter", "arrow",
// "blur") and a changed entry dropped by Escape through onCancel.
class CaptionKeyTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    CaptionKeyTextView(std::shared_ptr<CaptionEditSession> session, QWidget* parent = nullptr);

    std::function<void(const QString& reason)> onCommit;
    std::function<void()> onCancel;
    // The row's text shown (not an edit of the user's).
    void showText(const QString& text);
    // The caret is on the first line (up) or on the last line (down).
    bool caretOnEdgeLine(bool up) const;
    bool focusRingShown() const { return m_ring; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void commit(const QString& reason);
    void showFocusRing(bool on);

    std::shared_ptr<CaptionEditSession> m_session;
    bool m_showing = false;
    bool m_ring = false;
};

} // namespace vt
