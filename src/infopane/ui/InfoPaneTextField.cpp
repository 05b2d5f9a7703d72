#include "infopane/ui/InfoPaneTextField.h"

#include "infopane/ui/PaneFocus.h"
#include "infopane/ui/SuggestionPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>

namespace vt {
namespace {

bool isDeletion(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete
        || event->matches(QKeySequence::DeleteStartOfWord) || event->matches(QKeySequence::DeleteEndOfWord)
        || event->matches(QKeySequence::DeleteEndOfLine) || event->matches(QKeySequence::DeleteCompleteLine);
}

QString withoutTabs(QString text)
{
    return text.replace(QLatin1Char('\t'), QLatin1Char(' '));
}

// The pane scrolls to the field being typed in.
void scrollIntoView(QWidget* field)
{
    for (QWidget* up = field->parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            area->ensureWidgetVisible(field, 0, 0);
            return;
        }
    }
}

} // namespace

InfoPaneTextField::InfoPaneTextField(
    std::shared_ptr<TextEditSession> session, Options options, QWidget* parent)
    : QLineEdit(parent)
    , m_session(std::move(session))
{
    setProperty("vtPaneField", true);
    setFrame(false);
    setFocusPolicy(Qt::StrongFocus);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    setFont(small);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setOptions(std::move(options));
    m_session->textField = this;
    connect(this, &QLineEdit::textEdited, this, &InfoPaneTextField::textWasEdited);
    if (m_options.takesFocusOnMount) {
        QTimer::singleShot(0, this, [this] {
            if (window() && isVisible())
                setFocus(Qt::OtherFocusReason);
        });
    }
}

InfoPaneTextField::~InfoPaneTextField()
{
    if (SuggestionPanel::shared().anchoredTo(this))
        SuggestionPanel::shared().hide();
}

void InfoPaneTextField::setOptions(Options options)
{
    m_options = std::move(options);
    setProperty("fieldName", m_options.fieldName);
    if (m_options.keepsPastedLineBreaks) {
        QPointer<InfoPaneTextField> self(this);
        onMultiLinePaste = [self](const QString& whole) {
            if (self)
                self->commitPasted(whole);
        };
    } else {
        onMultiLinePaste = nullptr;
    }
}

void InfoPaneTextField::detach()
{
    m_options.onCommit = nullptr;
    m_options.onCancel = nullptr;
    m_options.completions = nullptr;
    onMultiLinePaste = nullptr;
}

void InfoPaneTextField::commit(const QString& reason)
{
    if (m_options.onCommit) {
        const auto onCommit = m_options.onCommit;
        onCommit(reason);
    }
}

void InfoPaneTextField::textWasEdited(const QString&)
{
    m_session->isDirty = true;
    scrollIntoView(this);
    if (m_options.inputFilter) {
        const QString filtered = m_options.inputFilter(text());
        if (filtered != text())
            setText(filtered);
    }
    const QString now = text();
    const qsizetype previous = std::exchange(m_lastLength, now.size());
    const bool deleting = std::exchange(m_isDeleting, false);
    if (!m_options.completions)
        return;
    SuggestionPanel& panel = SuggestionPanel::shared();
    if (now.isEmpty() || deleting) {
        panel.hide();
    } else if (previous < now.size()) {
        const QStringList found = m_options.completions(now);
        if (found.isEmpty()) {
            panel.hide();
        } else {
            QPointer<InfoPaneTextField> self(this);
            panel.show(found, this, [self](const QString& value) {
                if (self)
                    self->pick(value);
            });
        }
    }
}

void InfoPaneTextField::pick(const QString& value)
{
    SuggestionPanel::shared().hide();
    setText(value);
    m_lastLength = value.size();
    m_session->isDirty = true;
    commit(QStringLiteral("return"));
    if (m_options.releaseFocusOnReturn)
        infoPaneReturnFocusToGrid(this);
}

std::optional<QString> InfoPaneTextField::sameIgnoringCase(const QString& typed) const
{
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty() || !m_options.completions)
        return std::nullopt;
    if (m_options.ownValue && m_options.ownValue->compare(trimmed, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    const QString lower = trimmed.toLower();
    for (const QString& suggestion : m_options.completions(trimmed)) {
        if (suggestion.toLower() == lower && suggestion != trimmed)
            return suggestion;
    }
    return std::nullopt;
}

bool InfoPaneTextField::leavesUndoToWindow() const
{
    return m_options.leavesUndoWhileEmpty && text().isEmpty() && !isUndoAvailable();
}

void InfoPaneTextField::showText(const QString& text)
{
    if (this->text() == text)
        return;
    setText(text);
    m_lastLength = text.size();
}

void InfoPaneTextField::commitPasted(const QString& text)
{
    SuggestionPanel::shared().hide();
    m_deletedThisEntry = false;
    m_session->isDirty = true;
    m_session->pastedText = text;
    commit(QStringLiteral("return"));
    m_session->pastedText.reset();
}

void InfoPaneTextField::paste()
{
    const QString pasted = withoutTabs(QApplication::clipboard()->text());
    if (pasted.contains(QLatin1Char('\n')) || pasted.contains(QLatin1Char('\r'))) {
        if (onMultiLinePaste) {
            QString whole = text();
            const int start = hasSelectedText() ? selectionStart() : cursorPosition();
            const int length = hasSelectedText() ? int(selectedText().size()) : 0;
            whole.replace(start, length, pasted);
            const auto multi = onMultiLinePaste;
            multi(whole);
            return;
        }
        QString line = pasted;
        line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        line.replace(QLatin1Char('\r'), QLatin1Char(' '));
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        insert(line);
        return;
    }
    insert(pasted);
}

bool InfoPaneTextField::tabKey(QKeyEvent* event)
{
    const bool backward = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
    SuggestionPanel& panel = SuggestionPanel::shared();
    // Ctrl+Tab (or Alt+Tab where the desktop leaves it) goes to the next section.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        panel.hide();
        PaneFocus::moveSection(this, backward);
        return true;
    }
    if (const auto value = panel.highlighted()) {
        setText(*value);
        m_session->isDirty = true;
    }
    panel.hide();
    if (PaneFocus::inWindowOrder(this))
        focusNextPrevChild(!backward);
    else
        PaneFocus::move(this, backward);
    return true;
}

bool InfoPaneTextField::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return tabKey(key);
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // The field answers these keys itself, before any menu shortcut.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void InfoPaneTextField::keyPressEvent(QKeyEvent* event)
{
    SuggestionPanel& panel = SuggestionPanel::shared();
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    if (isDeletion(event)) {
        m_isDeleting = true;
        m_deletedThisEntry = true;
        QPointer<InfoPaneTextField> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->m_isDeleting = false;
        });
        QLineEdit::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (const auto value = panel.highlighted()) {
            panel.hide();
            setText(*value);
        } else if (!m_deletedThisEntry) {
            if (const auto saved = sameIgnoringCase(text())) {
                panel.hide();
                setText(*saved);
            }
        }
        m_deletedThisEntry = false;
        panel.hide();
        commit(QStringLiteral("return"));
        if (m_options.releaseFocusOnReturn)
            infoPaneReturnFocusToGrid(this);
        return;
    }
    case Qt::Key_Escape:
        if (panel.isVisible()) {
            panel.hide();
        } else if (m_session->isDirty) {
            if (m_options.onCancel) {
                const auto onCancel = m_options.onCancel;
                onCancel();
            }
        } else {
            infoPaneReturnFocusToGrid(this);
        }
        return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (panel.isVisible()) {
            panel.moveHighlight(event->key() == Qt::Key_Up ? -1 : 1);
            return;
        }
        if (!m_options.arrowsNavigate)
            break;
        commit(QStringLiteral("arrow"));
        if (QWidget* view = infoPaneReturnFocusToGrid(this)) {
            QKeyEvent again(event->type(), event->key(), event->modifiers(), event->text());
            QCoreApplication::sendEvent(view, &again);
        }
        return;
    }
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}

void InfoPaneTextField::showFocus(bool on)
{
    QWidget* box = parentWidget();
    if (!box || box->objectName() != QLatin1String("fieldBox"))
        return;
    // A box put back into the pane after a redraw keeps its mark but not its
    // look: taking the focus always polishes it again.
    if (!on && !box->property("focused").toBool())
        return;
    box->setProperty("focused", on);
    box->style()->unpolish(box);
    box->style()->polish(box);
}

void InfoPaneTextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    showFocus(true);
}

void InfoPaneTextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (!PaneFocus::rebuilding())
        showFocus(false);
    if (!PaneFocus::endsEntry(event))
        return;
    m_deletedThisEntry = false;
    SuggestionPanel::shared().hide();
    commit(QStringLiteral("endEditing"));
}

} // namespace vt
