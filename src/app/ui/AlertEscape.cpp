/*
 * Puts an event filter on the whole application that turns Escape into a click on one button. The
 * filter lives as long as the object that clicks returns, and guarded pointers keep it quiet if
 * the button or the alert is deleted first.
 */
#include "app/ui/AlertEscape.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>

namespace vt::AlertEscape {

namespace {

class Monitor : public QObject {
public:
    Monitor(QAbstractButton* button, QMessageBox* alert)
        : m_button(button)
        , m_alert(alert)
    {
        qApp->installEventFilter(this);
    }
    ~Monitor() override
    {
        if (qApp)
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        // Each key once, at the window it was typed in.
        auto* window = qobject_cast<QWindow*>(watched);
        if (!window || !m_alert || !m_button || !m_alert->isVisible())
            return false;
        // Null until the alert has a native window; the typed-in window is not null here, so that
        // cannot count as a match.
        QWindow* alertWindow = m_alert->windowHandle();
        bool mine = window == alertWindow;
        // An alert shown as a sheet also answers Escape typed in its parent window.
        if (!mine && m_alert->windowModality() == Qt::WindowModal && m_alert->parentWidget())
            mine = m_alert->parentWidget()->window()->windowHandle() == window;
        if (!mine)
            return false;
        m_button->click();
        // Taking the key keeps the alert's own Escape handling from acting on it as well.
        return true;
    }

private:
    QPointer<QAbstractButton> m_button;
    QPointer<QMessageBox> m_alert;
};

} // namespace

std::unique_ptr<QObject> clicks(QAbstractButton* button, QMessageBox* alert)
{
    if (!button || !alert || !qApp)
        return nullptr;
    return std::make_unique<Monitor>(button, alert);
}

} // namespace vt::AlertEscape
