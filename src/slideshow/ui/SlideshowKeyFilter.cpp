#include "slideshow/ui/SlideshowKeyFilter.h"

#include "slideshow/SlideshowController.h"
#include "slideshow/SlideshowKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vt {

bool SlideshowKeyFilter::isTextField(QWidget* focus)
{
    if (!focus)
        return false;
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus))
        return true;
    if (auto* edit = qobject_cast<QTextEdit*>(focus))
        return !edit->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        return !plain->isReadOnly();
    return false;
}

SlideshowKeyFilter::SlideshowKeyFilter(std::function<bool(QWidget*)> belongsToShow, QObject* parent)
    : QObject(parent)
    , m_belongsToShow(std::move(belongsToShow))
{
}

SlideshowKeyFilter::~SlideshowKeyFilter()
{
    if (m_installed && qApp)
        qApp->removeEventFilter(this);
}

void SlideshowKeyFilter::install(SlideshowController& show)
{
    m_show = &show;
    if (m_installed || !qApp)
        return;
    qApp->installEventFilter(this);
    m_installed = true;
}

void SlideshowKeyFilter::remove(SlideshowController&)
{
    if (m_installed && qApp)
        qApp->removeEventFilter(this);
    m_installed = false;
}

QWidget* SlideshowKeyFilter::targetWindow(QObject* watched) const
{
    if (auto* widget = qobject_cast<QWidget*>(watched))
        return widget->window();
    // Keys sent to a window handle rather than a widget: the active window.
    return QApplication::activeWindow();
}

bool SlideshowKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    if (!m_show || !m_show->isRunning.get())
        return false;
    // Only the first delivery of an event counts, not its way up the parents.
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    if (!widget || (focus ? widget != focus : !widget->isWindow()))
        return false;
    QWidget* window = targetWindow(watched);
    if (!window || window != QApplication::activeWindow() || !m_belongsToShow || !m_belongsToShow(window))
        return false;
    if (isTextField(QApplication::focusWidget()))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // Claimed here so that a menu shortcut does not take a key the show uses.
        const SlideshowKeys::Action action = SlideshowKeys::action(key->key(), key->modifiers(), key->text());
        if (action.kind == SlideshowKeys::Action::Kind::passOn)
            return false;
        event->accept();
        return true;
    }
    QPointer<SlideshowController> show = m_show;
    const bool taken
        = show->handleKey(key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), window);
    if (taken)
        event->accept();
    return taken;
}

} // namespace vt
