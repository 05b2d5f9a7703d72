#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace vt {

// Counts pieces of work in flight so a caller can wait for all of them or be told
// on the main thread when they are done. Thread-safe.
class WorkGroup {
public:
    WorkGroup() = default;
    WorkGroup(const WorkGroup&) = delete;
    WorkGroup& operator=(const WorkGroup&) = delete;

    void enter();
    void leave(); // once per enter()

    // Blocks until every entered piece has left.
    void wait();
    // Returns whether every entered piece left within the time limit.
    bool wait(std::chrono::milliseconds limit);

    // Runs work on the main thread once the group is empty: soon if it is empty now,
    // else when the last piece leaves.
    void notify(std::function<void()> work);

private:
    std::mutex m_mutex;
    std::condition_variable m_emptied;
    int m_count = 0;
    std::vector<std::function<void()>> m_waiting;
};

} // namespace vt
