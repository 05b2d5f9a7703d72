#pragma once

#include <QSemaphore>

#include <cstdint>
#include <functional>

namespace vt {

// Signals a semaphore on behalf of the thread that waits on it, from a thread of
// the waiter's priority class, so a waiting interactive thread is not woken by
// work running at a lower class.
namespace QoSWait {

// Raw class values, ordered as the priorities they stand for.
enum Class : std::uint32_t {
    unspecified = 0,
    background = 9,
    utility = 17,
    defaultClass = 21,
    userInitiated = 25,
    userInteractive = 33,
};

// The class of the calling thread, taken from its Qt thread priority.
std::uint32_t currentClass();

// Sends `release` from a pooled thread of the waiter's class when that class is
// user-initiated or user-interactive, and returns at once; otherwise calls it on
// the calling thread.
void signal(const std::function<void()>& release, std::uint32_t waiter);
void signal(QSemaphore& semaphore, std::uint32_t waiter);

} // namespace QoSWait
} // namespace vt
