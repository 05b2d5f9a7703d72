#pragma once

#include <functional>
#include <memory>

namespace vt {

// The one-shot timers of a show, all on the main thread: the fill steps and
// the cadence go through one, so tests run a show on a clock of their own.
class SlideshowClock {
public:
    // Cancels its timer when cancelled or dropped.
    class Timer {
    public:
        virtual ~Timer() = default;
        virtual void cancel() = 0;
    };
    using TimerHandle = std::unique_ptr<Timer>;

    virtual ~SlideshowClock() = default;
    // Runs `action` once after `seconds` on the main thread, unless cancelled first.
    virtual TimerHandle after(double seconds, std::function<void()> action) = 0;
    // Runs `action` on the main thread after the current event, unless cancelled first.
    virtual TimerHandle soon(std::function<void()> action) = 0;

    // The application's clock: Qt's precise single-shot timers.
    static std::shared_ptr<SlideshowClock> system();
};

} // namespace vt
