#include "platform/ExitDeadline.h"

#include "platform/Log.h"

#include <cstdlib>
#include <thread>

namespace vt::ExitDeadline {

void start(std::chrono::milliseconds limit, int status)
{
    // Detached and touching nothing but the log: statics may be destroyed meanwhile.
    std::thread([limit, status] {
        std::this_thread::sleep_for(limit);
        Log::line(QStringLiteral("VT-WARNING"),
            QStringLiteral("Work still running %1 s after quitting was abandoned.")
                .arg(limit.count() / 1000.0));
        std::_Exit(status);
    }).detach();
}

} // namespace vt::ExitDeadline
