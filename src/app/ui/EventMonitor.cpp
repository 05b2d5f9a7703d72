/*
 * Installs application-wide event filters once per slot, and maps native windows back to their
 * widgets.
 */
#include "app/ui/EventMonitor.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace vt::EventMonitor {

QObject* installOnce(QPointer<QObject>& slot, const std::function<QObject*()>& make)
{
    if (!slot.isNull() || !qApp)
        return nullptr;
    QObject* object = make();
    // Parenting to qApp ties the filter's lifetime to the application; the QPointer slot then
    // reads null once it is deleted.
    object->setParent(qApp);
    slot = object;
    qApp->installEventFilter(object);
    return object;
}

QWidget* widgetOf(QWindow* window)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window)
            return widget;
    }
    return nullptr;
}

} // namespace vt::EventMonitor
