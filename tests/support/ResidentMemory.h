#pragma once

// What the tests of memory given back share: whether the system's allocator is
// the one in use, the process's resident size, and waiting for the releasing
// thread.

#include "platform/ReleaseElsewhere.h"

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>

#include <QtGlobal>

namespace vt::test {

// A sanitizer's allocator stands in for the system's and keeps what is freed.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif
#else
constexpr bool kOwnAllocator = false;
#endif

inline qint64 residentMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6)) / 1024;
    return -1;
}

// Waits until what was handed to the releasing thread so far has run.
inline void releasesDone()
{
    std::mutex lock;
    std::condition_variable ran;
    bool done = false;
    ReleaseElsewhere::run([&] {
        const std::lock_guard hold(lock);
        done = true;
        ran.notify_all();
    });
    std::unique_lock hold(lock);
    ran.wait(hold, [&] { return done; });
}

} // namespace vt::test
