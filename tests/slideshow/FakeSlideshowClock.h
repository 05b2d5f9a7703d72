#pragma once

#include "slideshow/SlideshowClock.h"

#include <cmath>
#include <map>
#include <memory>

namespace vt::test {

// A show clock that moves only when told: advance() runs every timer that
// falls due, in time order, with the clock set to each one's time. Times are
// whole milliseconds.
class FakeSlideshowClock : public SlideshowClock {
public:
    qint64 nowMs() const { return m_now; }

    TimerHandle after(double seconds, std::function<void()> action) override
    {
        return add(m_now + std::max<qint64>(0, std::llround(seconds * 1000)), std::move(action));
    }
    TimerHandle soon(std::function<void()> action) override { return add(m_now, std::move(action)); }

    void advance(qint64 ms)
    {
        const qint64 end = m_now + ms;
        while (!m_timers.empty() && m_timers.begin()->first.first <= end) {
            auto it = m_timers.begin();
            m_now = it->first.first;
            Entry entry = std::move(it->second);
            m_timers.erase(it);
            if (*entry.alive) {
                *entry.alive = false;
                entry.action();
            }
        }
        m_now = end;
    }
    // Runs what is due now (posted work).
    void settle() { advance(0); }

    int pending() const
    {
        int n = 0;
        for (const auto& [when, entry] : m_timers)
            n += *entry.alive ? 1 : 0;
        return n;
    }

private:
    struct Entry {
        std::shared_ptr<bool> alive;
        std::function<void()> action;
    };
    class Flag : public Timer {
    public:
        explicit Flag(std::shared_ptr<bool> alive)
            : m_alive(std::move(alive))
        {
        }
        ~Flag() override { cancel(); }
        void cancel() override { *m_alive = false; }

    private:
        std::shared_ptr<bool> m_alive;
    };

    TimerHandle add(qint64 when, std::function<void()> action)
    {
        auto alive = std::make_shared<bool>(true);
        m_timers.emplace(std::make_pair(when, m_sequence++), Entry { alive, std::move(action) });
        return std::make_unique<Flag>(alive);
    }

    qint64 m_now = 0;
    long m_sequence = 0;
    std::map<std::pair<qint64, long>, Entry> m_timers;
};

} // namespace vt::test
