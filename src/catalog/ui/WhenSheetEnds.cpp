/*
 * Holds back work until a window's sheet hides. Each waiting instance filters the whole
 * application's events and sits in one shared set; the first matching hide takes it out of both,
 * queues the work and deletes the instance.
 */
#include "catalog/ui/WhenSheetEnds.h"

#include <QApplication>
#include <QEvent>
#include <QSet>
#include <QTimer>
#include <QWidget>

namespace vt {

namespace {

// Every instance that has not fired yet; it keeps them alive.
QSet<WhenSheetEnds*>& live()
{
    static QSet<WhenSheetEnds*> instances;
    return instances;
}

bool isSheetOf(const QWidget* widget, const QWidget* window)
{
    // Visibility is left out because this is also asked about a widget that is just hiding.
    return widget && widget != window && widget->isWindow() && widget->windowModality() == Qt::WindowModal
        && widget->parentWidget() && widget->parentWidget()->window() == window;
}

} // namespace

WhenSheetEnds::WhenSheetEnds(QWidget* window, std::function<void()> work)
    : QObject(qApp)
    , m_window(window)
    , m_work(std::move(work))
{
}

void WhenSheetEnds::on(QWidget* window, std::function<void()> work)
{
    // No sheet is looked for here: with none up, the work waits for the next one to end.
    auto* waiting = new WhenSheetEnds(window, std::move(work));
    live().insert(waiting);
    qApp->installEventFilter(waiting);
}

QWidget* WhenSheetEnds::sheetOf(const QWidget* window)
{
    if (!window)
        return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && isSheetOf(widget, window))
            return widget;
    return nullptr;
}

int WhenSheetEnds::waitingCount()
{
    return int(live().size());
}

bool WhenSheetEnds::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && m_window && watched->isWidgetType()
        && isSheetOf(static_cast<QWidget*>(watched), m_window))
        fire();
    return false;
}

void WhenSheetEnds::fire()
{
    // Unhooked first, so a second hide cannot queue the work again.
    qApp->removeEventFilter(this);
    live().remove(this);
    // On a later turn, after the ending sheet has gone.
    QTimer::singleShot(0, qApp, [work = std::move(m_work)] {
        if (work)
            work();
    });
    // Deferred, because the call comes from this object's own event filter.
    deleteLater();
}

} // namespace vt
