/*
 * Counts package writes in one process-wide group while they wait and run on a serial queue, so
 * that quitting can wait for them.
 */
#include "catalog/PackageWrites.h"

#include "platform/Log.h"

#include <exception>

namespace vt::PackageWrites {

WorkGroup& pending()
{
    static WorkGroup group;
    return group;
}

void run(SerialQueue& queue, std::function<void()> body)
{
    // Entered before queueing, so a wait that starts right afterwards already counts this write.
    pending().enter();
    queue.async([body = std::move(body)] {
        try {
            body();
        } catch (const std::exception& error) {
            Log::line(QStringLiteral("VT-SAVE"),
                QStringLiteral("package write failed: %1").arg(QString::fromUtf8(error.what())));
        } catch (...) {
        }
        pending().leave();
    });
}

bool waitBeforeQuitting(std::chrono::milliseconds limit)
{
    return pending().wait(limit);
}

} // namespace vt::PackageWrites
