#include "platform/WorkPool.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <sys/resource.h>

namespace vt::WorkPool {

namespace {

// Linux weighs a thread at this niceness about a tenth of the window's.
constexpr int kBackgroundNiceness = 10;

void waitAtTheEnd()
{
    shared()->waitForDone();
}

} // namespace

QThreadPool* shared()
{
    // Never deleted: work may still be handed over while statics go.
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setObjectName(QStringLiteral("vt-work"));
        qAddPostRoutine(waitAtTheEnd);
        return made;
    }();
    return pool;
}

void lowerThisThread()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    if (QCoreApplication* app = QCoreApplication::instance(); app && app->thread() == QThread::currentThread())
        return;
    // On Linux the niceness of PRIO_PROCESS 0 is the calling thread's alone.
    // It can only be raised back with privilege, so a thread is lowered once.
    const int now = ::getpriority(PRIO_PROCESS, 0);
    if (now < kBackgroundNiceness)
        ::setpriority(PRIO_PROCESS, 0, kBackgroundNiceness);
}

void start(std::function<void()> work, int priority)
{
    shared()->start(
        [work = std::move(work)] {
            lowerThisThread();
            work();
        },
        priority);
}

} // namespace vt::WorkPool
