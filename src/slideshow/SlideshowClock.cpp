/*
 * Supplies the application's clock on top of QTimer: each call to after() or soon() returns a
 * handle that owns one started single-shot timer, and destroying the handle cancels it.
 */
#include "slideshow/SlideshowClock.h"

#include <QPointer>
#include <QTimer>

#include <cmath>

namespace vt {
namespace {

class QtTimer : public SlideshowClock::Timer {
public:
    QtTimer(int ms, std::function<void()> action)
        : m_timer(new QTimer)
    {
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        // The timer is also the connection's context, so the captured action lives only as long as
        // the timer does.
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [action = std::move(action)] { action(); });
        m_timer->start(ms);
    }
    ~QtTimer() override { cancel(); }
    void cancel() override
    {
        // Deleted later: the timer may be cancelled from inside its own action.
        if (m_timer) {
            m_timer->stop();
            m_timer->deleteLater();
        }
        m_timer = nullptr;
    }

private:
    QPointer<QTimer> m_timer;
};

class SystemClock : public SlideshowClock {
public:
    TimerHandle after(double seconds, std::function<void()> action) override
    {
        // A negative delay counts as 0; 0.0126 s rounds to 13 ms.
        const int ms = int(std::lround(std::max(0.0, seconds) * 1000));
        return std::make_unique<QtTimer>(ms, std::move(action));
    }
    TimerHandle soon(std::function<void()> action) override
    {
        return std::make_unique<QtTimer>(0, std::move(action));
    }
};

} // namespace

std::shared_ptr<SlideshowClock> SlideshowClock::system()
{
    // Built on first use and shared by later callers.
    static const std::shared_ptr<SlideshowClock> clock = std::make_shared<SystemClock>();
    return clock;
}

} // namespace vt
