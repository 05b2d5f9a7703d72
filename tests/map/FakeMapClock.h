#pragma once

#include "map/MapClock.h"
#include "support/FakeTimers.h"

#include <algorithm>

namespace vt::test {

// A map clock that moves only when told: advance() runs every timer that
// falls due, in time order, with the clock set to each one's time.
class FakeMapClock : public MapClock {
public:
    qint64 nowMs() const override { return m_timers.nowMs(); }

    TimerHandle after(int ms, std::function<void()> action) override
    {
        return m_timers.add(m_timers.nowMs() + std::max(0, ms), std::move(action));
    }

    void advance(qint64 ms) { m_timers.advance(ms); }

    // Timers that have not fired and were not cancelled.
    int pending() const { return m_timers.pending(); }

private:
    FakeTimers<Timer> m_timers;
};

} // namespace vt::test
