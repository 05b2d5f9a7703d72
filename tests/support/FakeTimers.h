#pragma once

#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>

namespace vt::test {

// One-shot timers on a time that moves only when told: advance() runs every
// timer that falls due, in time order, with the time set to each one's.
// `Timer` is the clock's cancellable timer interface.
template <class Timer> class FakeTimers {
public:
    qint64 nowMs() const { return m_now; }

    std::unique_ptr<Timer> add(qint64 when, std::function<void()> action)
    {
        auto alive = std::make_shared<bool>(true);
        m_timers.emplace(std::make_pair(when, m_sequence++), Entry { alive, std::move(action) });
        return std::make_unique<Flag>(alive);
    }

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

    // Timers that have not fired and were not cancelled.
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

    qint64 m_now = 0;
    long m_sequence = 0;
    std::map<std::pair<qint64, long>, Entry> m_timers;
};

} // namespace vt::test
