/*
 * A line edit that keeps tabs out of its text and can hand a paste of several lines to its owner.
 * event() takes tab moves first and passes them to TabCycle; other keys go on to keyPressEvent(),
 * which sends the paste shortcut to pasteText() and turns typed tabs into spaces.
 */
#include "content/ui/NamedTextField.h"

#include "content/ui/TabCycle.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace vt {

namespace {

// True for line feed to carriage return (0x0A to 0x0D) and for the Unicode next line, line
// separator and paragraph separator.
bool hasLineBreak(const QString& text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

} // namespace

TabKey TabKey::of(int key, Qt::KeyboardModifiers modifiers)
{
    TabKey tab;
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
        return tab;
    if (modifiers.testFlag(Qt::MetaModifier))
        return tab;
    tab.isMove = true;
    // Alt+Tab belongs to the window manager here: Ctrl+Tab moves between sections.
    tab.section = modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::AltModifier);
    // Shift+Tab may arrive as Key_Backtab or as Key_Tab with Shift, so both count: Ctrl+Shift+Tab
    // gives section and backward.
    tab.backward = key == Qt::Key_Backtab || modifiers.testFlag(Qt::ShiftModifier);
    return tab;
}

NamedTextField::NamedTextField(QWidget* parent)
    : QLineEdit(parent)
{
}

// Works on a copy and leaves the field alone: "abcd" with "bc" selected and "X" pasted gives
// "aXd"; with no selection the text goes in at the cursor.
QString NamedTextField::textAfterPaste(const QString& pasted) const
{
    QString whole = text();
    if (hasSelectedText())
        whole.replace(selectionStart(), selectedText().size(), pasted);
    else
        whole.insert(cursorPosition(), pasted);
    return whole;
}

void NamedTextField::pasteText()
{
    const QString pasted = QGuiApplication::clipboard()->text();
    if (!pasted.isEmpty() && hasLineBreak(pasted) && onMultiLinePaste) {
        QString whole = textAfterPaste(pasted);
        whole.replace(QLatin1Char('\t'), QLatin1Char(' '));
        onMultiLinePaste(whole);
        return;
    }
    // Reached for one line, or for several when no handler is installed; insert() replaces the
    // selection just as paste() does.
    if (pasted.contains(QLatin1Char('\t'))) {
        QString spaced = pasted;
        spaced.replace(QLatin1Char('\t'), QLatin1Char(' '));
        insert(spaced);
        return;
    }
    paste();
}

bool NamedTextField::event(QEvent* event)
{
    // Tabs must be caught here, because QWidget::event() uses them to move the focus before
    // keyPressEvent() would see them.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const TabKey tab = TabKey::of(key->key(), key->modifiers());
        if (tab.isMove) {
            if (tab.section)
                TabCycle::moveSection(this, tab.backward);
            else
                TabCycle::move(this, tab.backward);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void NamedTextField::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        pasteText();
        return;
    }
    if (event->text().contains(QLatin1Char('\t'))) {
        QString spaced = event->text();
        spaced.replace(QLatin1Char('\t'), QLatin1Char(' '));
        insert(spaced);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace vt
