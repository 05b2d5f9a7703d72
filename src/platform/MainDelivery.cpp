#include "platform/MainDelivery.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace vt::MainDelivery {

namespace {

// Wraps work so it does nothing once a (non-null) context is gone.
std::function<void()> guarded(QObject* context, std::function<void()> work)
{
    if (!context)
        return work;
    return [context = QPointer<QObject>(context), work = std::move(work)] {
        if (context)
            work();
    };
}

} // namespace

bool isMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void post(std::function<void()> work)
{
    // Without an application there is no main loop to run it; dropping is the only
    // honest choice.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void post(QObject* context, std::function<void()> work)
{
    post(guarded(context, std::move(work)));
}

void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> work)
{
    // The timer must be started on the main thread: a timer belongs to the thread
    // that starts it, and a worker may have no event loop at all.
    post([delay, work = guarded(context, std::move(work))]() mutable {
        QTimer::singleShot(delay, QCoreApplication::instance(), std::move(work));
    });
}

} // namespace vt::MainDelivery
