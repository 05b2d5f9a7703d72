#pragma once

#include <mutex>

namespace vt {

// A drag-out or drop of files that runs on workers of its own, `atOnce` files at
// a time. Its counters and flags are read and set only under `lock`.
class DropJob {
public:
    DropJob(int number, int total, int atOnce);
    DropJob(const DropJob&) = delete;
    DropJob& operator=(const DropJob&) = delete;

    const int number;
    const int atOnce;

    mutable std::mutex lock;
    int total = 0;
    int done = 0;
    // Files passed over without being copied or moved.
    int untouched = 0;
    int inFlight = 0;
    bool stop = false;
    bool started = false;
    // System uptime in seconds of the last file started or finished.
    double lastActivity = 0;
    // Operations waiting in the job's queue.
    int queuedOperations = 0;

    void requestStop();
    // Started, not all files handled, and with files in flight, operations
    // waiting, or (unless stopped) activity within the last 5 s.
    bool isBusy(double uptimeNow) const;
};

} // namespace vt
