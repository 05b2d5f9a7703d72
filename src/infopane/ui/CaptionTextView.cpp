/*
 * Runs a plain-text editor that works out when a typed entry ends and reports it through
 * callbacks, storing nothing itself. Typing marks the shared CaptionEditSession dirty, and Escape
 * reads that flag to choose between cancelling the entry and leaving the view. Text put in through
 * showText does not touch the flag. Where a key ends the entry, the commit comes before the focus
 * is handed back, so the owner can still read the text from the view.
 */
#include "infopane/ui/CaptionTextView.h"

#include "infopane/ui/PaneFocus.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextLayout>

namespace vt {

CaptionKeyTextView::CaptionKeyTextView(std::shared_ptr<CaptionEditSession> session, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_session(std::move(session))
{
    setProperty("vtPaneField", true);
    setObjectName(QStringLiteral("captionText"));
    setFocusPolicy(Qt::StrongFocus);
    // The base class would type a Tab as a character with this setting, so event() has to take the
    // key first.
    setTabChangesFocus(false);
    setUndoRedoEnabled(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    setFont(small);
    document()->setDocumentMargin(3);
    showFocusRing(false);
    // The session holds a QPointer, which empties itself when this view is destroyed; the caption
    // row tests it before reading the text.
    m_session->textView = this;
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_showing)
            return;
        // This connection is older than one an owner can make, and Qt runs slots in connection
        // order, so the owner's textChanged handler already finds the flag set.
        m_session->isDirty = true;
        // The pane scrolls to the caption being typed in.
        for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(up)) {
                area->ensureWidgetVisible(this, 0, 0);
                break;
            }
        }
    });
}

void CaptionKeyTextView::showText(const QString& text)
{
    // Setting equal text again would still move the caret to the start and clear the undo history.
    if (toPlainText() == text)
        return;
    // textChanged is emitted inside setPlainText, so a plain flag around the call is enough to
    // tell shown text from typed text.
    m_showing = true;
    setPlainText(text);
    m_showing = false;
}

void CaptionKeyTextView::commit(const QString& reason)
{
    if (onCommit) {
        // The copy keeps the callable alive if the handler replaces onCommit or deletes this view.
        const auto call = onCommit;
        call(reason);
    }
}

// Counts lines as wrapped on screen, not paragraphs. In a single paragraph wrapped to three lines,
// a caret on the middle one has line number 1, which is neither 0 nor 2, so Up and Down both stay
// in the text. With a selection, Up is judged from its start and Down from its end.
bool CaptionKeyTextView::caretOnEdgeLine(bool up) const
{
    if (document()->isEmpty())
        return true;
    const QTextCursor cursor = textCursor();
    const int position = up ? cursor.selectionStart() : cursor.selectionEnd();
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return true;
    const QTextLayout* layout = block.layout();
    const int inBlock = position - block.position();
    const QTextLine line = layout ? layout->lineForTextPosition(inBlock) : QTextLine();
    // Without a laid-out line the paragraph alone decides.
    if (!line.isValid() || !layout)
        return up ? block == document()->firstBlock() : block == document()->lastBlock();
    if (up)
        return block == document()->firstBlock() && line.lineNumber() == 0;
    return block == document()->lastBlock() && line.lineNumber() == layout->lineCount() - 1;
}

bool CaptionKeyTextView::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift+Tab can arrive as Backtab or as Tab with Shift held, so both count as backward.
        // Ctrl or Alt moves by section instead of by field.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            const bool backward = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
                PaneFocus::moveSection(this, backward);
            else
                PaneFocus::move(this, backward);
            return true;
        }
    }
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Enter) {
            // Accepting the override makes Qt deliver the key here as a key press instead of
            // firing a shortcut bound to it.
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void CaptionKeyTextView::keyPressEvent(QKeyEvent* event)
{
    // Arrow keys may carry the keypad modifier, which would otherwise fail the test for no
    // modifiers below.
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Enter) {
        // Enter on the keypad ends the entry, unless an input method is composing.
        const bool composing = !textCursor().block().layout()->preeditAreaText().isEmpty();
        if (!composing) {
            Q_UNUSED(held);
            commit(QStringLiteral("keypad-enter"));
            infoPaneReturnFocusToGrid(this);
            return;
        }
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        // A dirty entry is cancelled and the focus stays; once the owner has cleared the flag, the
        // next Escape leaves.
        if (m_session->isDirty) {
            if (onCancel) {
                const auto call = onCancel;
                call();
            }
        } else {
            infoPaneReturnFocusToGrid(this);
        }
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (held == Qt::NoModifier && caretOnEdgeLine(event->key() == Qt::Key_Up)) {
            commit(QStringLiteral("arrow"));
            if (QWidget* view = infoPaneReturnFocusToGrid(this)) {
                // The same arrow is sent on, so one press both leaves the caption and acts in the
                // view. With no view returned, the key is simply used up.
                QKeyEvent again(event->type(), event->key(), event->modifiers(), event->text());
                QCoreApplication::sendEvent(view, &again);
            }
            return;
        }
        break;
    default:
        break;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CaptionKeyTextView::insertFromMimeData(const QMimeData* source)
{
    if (source && source->hasText() && source->text().contains(QLatin1Char('\t'))) {
        QString text = source->text();
        text.replace(QLatin1Char('\t'), QLatin1Char(' '));
        insertPlainText(text);
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void CaptionKeyTextView::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    showFocusRing(true);
}

void CaptionKeyTextView::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    // A rebuild can take the focus away without the user leaving, so the entry stays open and the
    // ring stays on.
    if (PaneFocus::rebuilding())
        return;
    showFocusRing(false);
    if (PaneFocus::endsEntry(event))
        commit(QStringLiteral("blur"));
}

void CaptionKeyTextView::showFocusRing(bool on)
{
    m_ring = on;
    setStyleSheet(on
            ? QStringLiteral("QPlainTextEdit { border: 3px solid palette(highlight); border-radius: 3px; "
                             "background: palette(base); }")
            : QStringLiteral("QPlainTextEdit { border: 1px solid rgba(255,255,255,51); "
                             "border-radius: 3px; background: palette(base); }"));
}

} // namespace vt
