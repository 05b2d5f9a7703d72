/*
 * Ties a line edit to the library's find text in both directions. Typing goes out through
 * textChanged; update() brings in clear requests, text and focus requests, with signals blocked
 * where it changes the text. Requests are numbers: one that differs from the number remembered
 * here is served once and then remembered. Having the focus counts as editing, and during it the
 * library's text is not taken over.
 */
#include "find/ui/FindSearchField.h"

#include "find/FindWords.h"
#include "library/ImageLibrary.h"

#include <QKeyEvent>
#include <QTimer>

namespace vt {

FindSearchField::FindSearchField(ImageLibrary& library, FindServices services, QWidget* parent)
    : QLineEdit(parent)
    , m_library(&library)
    , m_services(std::move(services))
{
    setPlaceholderText(FindWords::searchPlaceholder());
    setClearButtonEnabled(true);
    setProperty("vtTabStop", QStringLiteral("find"));
    // Set before the connection below, so that the first text is not sent back to the library.
    setText(library.findText.get());
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_library)
            m_library->setFindText(text);
    });
    prepare();
}

void FindSearchField::prepare()
{
    // Unless the library's number is itself -1, the next update() sees a difference and takes the
    // focus.
    m_lastFocusRequest = -1;
    if (m_library)
        m_lastClearRequest = m_library->findClearRequest.get();
}

void FindSearchField::update()
{
    ImageLibrary* library = m_library;
    if (!library)
        return;
    // Served even while the field is being edited, unlike the library's text below.
    if (m_lastClearRequest != library->findClearRequest.get()) {
        m_lastClearRequest = library->findClearRequest.get();
        const QSignalBlocker quiet(this); // the library has emptied its text already
        clear();
    }
    // Replacing the text under the user's hands would also move the cursor; focusOutEvent()
    // catches up on what is skipped here.
    if (!m_editing && text() != library->findText.get()) {
        const QSignalBlocker quiet(this);
        setText(library->findText.get());
    }
    if (m_lastFocusRequest != library->findFocusRequest.get()) {
        m_lastFocusRequest = library->findFocusRequest.get();
        // A field not yet visible leaves the focus to showEvent().
        if (isVisible() && window())
            takeFocus();
        else
            m_focusWhenInWindow = true;
    }
}

void FindSearchField::takeFocus()
{
    setFocus(Qt::ShortcutFocusReason);
    selectAll();
}

void FindSearchField::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    if (m_focusWhenInWindow) {
        m_focusWhenInWindow = false;
        // Once the window has placed the field.
        QTimer::singleShot(0, this, [this] { takeFocus(); });
    }
}

void FindSearchField::focusInEvent(QFocusEvent* event)
{
    m_editing = true;
    QLineEdit::focusInEvent(event);
}

void FindSearchField::focusOutEvent(QFocusEvent* event)
{
    // Must be cleared before update(), which would otherwise still skip the library's text.
    m_editing = false;
    QLineEdit::focusOutEvent(event);
    update();
}

// Tab is caught here because QWidget::event() uses it to move the focus before keyPressEvent()
// would see it. With Alt or Control it moves by section, otherwise by one stop, and Shift goes
// backward. The key is consumed even if the service is not set, so Qt's own tab order is not used.
bool FindSearchField::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            const bool backward = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            const bool section = key->modifiers() & (Qt::AltModifier | Qt::ControlModifier);
            if (section && m_services.moveSection)
                m_services.moveSection(this, backward);
            else if (!section && m_services.move)
                m_services.move(this, backward);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void FindSearchField::keyPressEvent(QKeyEvent* event)
{
    // Escape with Shift, Control or Alt is left to QLineEdit.
    const bool plain = !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept(); // the field keeps the focus and the text
        return;
    }
    if (event->key() == Qt::Key_Escape && plain) {
        event->accept();
        escape();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// Takes one step per key press: with the help open and text entered, the first Escape closes the
// help, the second empties the text and the third closes the find and turns to the item view.
void FindSearchField::escape()
{
    ImageLibrary* library = m_library;
    if (!library)
        return;
    if (helpShown && helpShown()) {
        if (closeHelp)
            closeHelp();
        return;
    }
    if (!text().isEmpty()) {
        clear(); // the change empties the library's text too
        library->setFindText(QString());
        return;
    }
    library->findOpen.set(false);
    library->setFindText(QString());
    library->keepSelectionInView();
    if (m_services.returnToItemView)
        m_services.returnToItemView(window());
}

} // namespace vt
