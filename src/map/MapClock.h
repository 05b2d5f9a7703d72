#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

namespace vt {

// The time and the one-shot timers of a map window, all on the main thread.
// Every delay of the map (debounces, deferred moves, watchdogs, animation
// frames) goes through one, so tests run them on a clock of their own.
class MapClock {
public:
    // Cancels its timer when cancelled or dropped.
    class Timer {
    public:
        virtual ~Timer() = default;
        virtual void cancel() = 0;
    };
    using TimerHandle = std::unique_ptr<Timer>;

    virtual ~MapClock() = default;
    // Milliseconds since some fixed start.
    virtual qint64 nowMs() const = 0;
    // Runs `action` once after `ms` on the main thread, unless cancelled first.
    virtual TimerHandle after(int ms, std::function<void()> action) = 0;

    // The application's clock: a monotonic timer and Qt's single-shot timers.
    static std::shared_ptr<MapClock> system();
};

} // namespace vt
