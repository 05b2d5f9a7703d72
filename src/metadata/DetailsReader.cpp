/*
 * Supplies the clock and the default thread pool that DetailsReader uses to time and run its
 * reads.
 */
#include "metadata/DetailsReader.h"

#include <QThread>

#include <time.h>

namespace vt::DetailsReaderParts {

double uptime()
{
    timespec now {};
    // CLOCK_MONOTONIC ignores changes to the wall clock, so the difference of two readings stays a
    // true duration.
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

QThreadPool& sharedQueue()
{
    // Never destroyed: reads may still run while the process exits.
    static QThreadPool* queue = [] {
        auto* pool = new QThreadPool();
        pool->setObjectName(QStringLiteral("Vantorelle.details.readers"));
        pool->setMaxThreadCount(4);
        pool->setThreadPriority(QThread::LowPriority);
        return pool;
    }();
    return *queue;
}

} // namespace vt::DetailsReaderParts
