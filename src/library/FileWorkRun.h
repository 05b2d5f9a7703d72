#pragma once

#include <mutex>

namespace vt {

// One embed or rebuild run over files, shared between the library and the worker that
// carries it out. Its counters and flags are read and set only under `lock`.
struct FileWorkRun {
    explicit FileWorkRun(int total = 0)
        : total(total)
    {
    }
    FileWorkRun(const FileWorkRun&) = delete;
    FileWorkRun& operator=(const FileWorkRun&) = delete;

    int total = 0;
    mutable std::mutex lock;
    int done = 0;
    bool stop = false;
    bool paused = false;

    // Sets the stop flag under the lock; the worker stops at its own pace.
    void requestStop()
    {
        std::lock_guard guard(lock);
        stop = true;
    }
    bool stopRequested() const
    {
        std::lock_guard guard(lock);
        return stop;
    }
};

} // namespace vt
