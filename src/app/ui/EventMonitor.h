#pragma once

#include <QPointer>

#include <functional>

class QWidget;
class QWindow;

namespace vt {

// An event filter over the whole application, made once and owned by it.
// Main thread.
namespace EventMonitor {

// Installs the filter `make` makes unless `slot` holds one already or there is
// no application yet; `slot` keeps it. Answers the new filter, or null.
QObject* installOnce(QPointer<QObject>& slot, const std::function<QObject*()>& make);

// The top-level widget that shows `window`, or null.
QWidget* widgetOf(QWindow* window);

} // namespace EventMonitor
} // namespace vt
