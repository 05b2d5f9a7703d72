#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <type_traits>
#include <utility>

namespace vt {

// Runs one file operation that can hang (a write to a drive that stopped
// answering, a probe of a volume) on a thread of its own, and stops waiting for
// it once it has shown no progress for a time limit. The work is never killed:
// it keeps its thread until the call it is blocked in returns, and what it
// produces after that is dropped.
namespace StallWatch {

// The watcher gave up on work that made no progress.
struct Stalled : std::exception {
    const char* what() const noexcept override { return "the work made no progress"; }
    bool operator==(const Stalled&) const { return true; }
};

// Shared by the watcher and the work of one run.
class Token {
public:
    // The work shows progress; only a change of the count matters.
    void add(qint64 amount)
    {
        std::lock_guard guard(m_lock);
        m_count += amount;
    }
    qint64 count() const
    {
        std::lock_guard guard(m_lock);
        return m_count;
    }
    // The watcher has given up; cooperative work stops with Stalled.
    bool abandoned() const
    {
        std::lock_guard guard(m_lock);
        return m_abandoned;
    }
    void abandon()
    {
        std::lock_guard guard(m_lock);
        m_abandoned = true;
    }

private:
    mutable std::mutex m_lock;
    bool m_abandoned = false;
    qint64 m_count = 0;
};

inline constexpr std::chrono::milliseconds kTick { 250 };
inline constexpr qint64 kCopyChunk = 65536;

// How the watcher waits and tells the time; tests hand in their own.
struct Clock {
    std::function<std::chrono::steady_clock::time_point()> now;
    // Waits at most `tick` for the work's end; true when it ended.
    std::function<bool(std::binary_semaphore& ended, std::chrono::milliseconds tick)> wait;
    static Clock system();
};

// The watcher itself, over work whose result is kept by the caller.
void watch(double limitSeconds, std::function<void(Token&)> work, const Clock& clock);

// Runs `work(token)` on a new thread (1 MiB of stack) and blocks until it
// returns its value or throws, rethrowing its error unchanged; throws Stalled
// once the token's count has not changed for `limitSeconds`, as seen at the
// 0.25 s ticks, and marks the token abandoned.
template <class Work>
auto run(double limitSeconds, Work work, const Clock& clock = Clock::system())
    -> std::invoke_result_t<Work&, Token&>
{
    using T = std::invoke_result_t<Work&, Token&>;
    if constexpr (std::is_void_v<T>) {
        watch(
            limitSeconds, [work = std::move(work)](Token& token) mutable { work(token); }, clock);
    } else {
        // Written before the work signals its end, read only after that.
        auto box = std::make_shared<std::optional<T>>();
        watch(
            limitSeconds, [box, work = std::move(work)](Token& token) mutable { box->emplace(work(token)); },
            clock);
        return std::move(**box);
    }
}

// Copies the file in chunks of 64 KiB into a new file at the destination
// (EEXIST when something is there already), adding each written byte count to
// the token. Throws Stalled when
// the token is abandoned (before the first chunk or after any), and
// std::system_error with the errno when a file cannot be opened, read or
// written. A partly written destination is left for the caller.
void copy(const QString& source, const QString& destination, Token& token);

} // namespace StallWatch
} // namespace vt
