#pragma once

#include "slideshow/SlideshowClock.h"
#include "support/FakeTimers.h"

#include <algorithm>
#include <cmath>

namespace vt::test {

// A show clock that moves only when told: advance() runs every timer that
// falls due, in time order, with the clock set to each one's time. Times are
// whole milliseconds.
class FakeSlideshowClock : public SlideshowClock {
public:
    qint64 nowMs() const { return m_timers.nowMs(); }

    TimerHandle after(double seconds, std::function<void()> action) override
    {
        return m_timers.add(
            m_timers.nowMs() + std::max<qint64>(0, std::llround(seconds * 1000)), std::move(action));
    }
    TimerHandle soon(std::function<void()> action) override
    {
        return m_timers.add(m_timers.nowMs(), std::move(action));
    }

    void advance(qint64 ms) { m_timers.advance(ms); }
    // Runs what is due now (posted work).
    void settle() { advance(0); }

    int pending() const { return m_timers.pending(); }

private:
    FakeTimers<Timer> m_timers;
};

} // namespace vt::test
