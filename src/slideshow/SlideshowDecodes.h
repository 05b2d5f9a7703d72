#pragma once

#include <QObject>

#include <functional>

namespace vt {

// The worker threads of the slideshow's picture decodes and frame grabs: a
// pool of its own, so that a show never waits behind the grid's or the
// previews' work, and decodes never run on the main thread. Results come back
// on the main thread, and are dropped when the context is gone first.
namespace SlideshowDecodes {

inline constexpr int kThreads = 4;

void run(QObject* context, std::function<std::function<void()>()> work);

// Runs `work` on a worker; `done` gets its result on the main thread.
template <class T> void run(QObject* context, std::function<T()> work, std::function<void(T)> done)
{
    run(context, [work = std::move(work), done = std::move(done)]() -> std::function<void()> {
        return [done, result = work()]() mutable { done(std::move(result)); };
    });
}

// Waits until every decode started so far has finished; for tests and benchmarks.
void waitForDone();

} // namespace SlideshowDecodes
} // namespace vt
