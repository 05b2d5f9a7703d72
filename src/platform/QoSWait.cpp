#include "platform/QoSWait.h"

#include <QThread>
#include <QThreadPool>

namespace vt::QoSWait {

namespace {

QThreadPool& poolFor(std::uint32_t waiter)
{
    // One small pool per class; its threads raise themselves to the class's priority.
    static QThreadPool interactive;
    static QThreadPool initiated;
    return waiter == userInteractive ? interactive : initiated;
}

QThread::Priority priorityFor(std::uint32_t waiter)
{
    return waiter == userInteractive ? QThread::HighestPriority : QThread::HighPriority;
}

} // namespace

std::uint32_t currentClass()
{
    switch (QThread::currentThread()->priority()) {
    case QThread::TimeCriticalPriority:
    case QThread::HighestPriority:
        return userInteractive;
    case QThread::HighPriority:
        return userInitiated;
    case QThread::LowPriority:
        return utility;
    case QThread::LowestPriority:
    case QThread::IdlePriority:
        return background;
    case QThread::NormalPriority:
    case QThread::InheritPriority:
        return defaultClass;
    }
    return unspecified;
}

void signal(const std::function<void()>& release, std::uint32_t waiter)
{
    if (waiter >= 22 && (waiter == userInitiated || waiter == userInteractive)) {
        const QThread::Priority priority = priorityFor(waiter);
        poolFor(waiter).start([release, priority] {
            QThread::currentThread()->setPriority(priority);
            release();
        });
        return;
    }
    release();
}

void signal(QSemaphore& semaphore, std::uint32_t waiter)
{
    signal([&semaphore] { semaphore.release(); }, waiter);
}

} // namespace vt::QoSWait
