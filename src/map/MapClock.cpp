#include "map/MapClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace vt {

namespace {

// Qt's timer fires in any case; a cancelled one finds its flag down and does
// nothing, so no timer object is ever destroyed from inside its own signal.
class FlagTimer : public MapClock::Timer {
public:
    explicit FlagTimer(std::shared_ptr<bool> alive)
        : m_alive(std::move(alive))
    {
    }
    ~FlagTimer() override { cancel(); }
    void cancel() override { *m_alive = false; }

private:
    std::shared_ptr<bool> m_alive;
};

class SystemClock : public MapClock {
public:
    SystemClock() { m_elapsed.start(); }
    qint64 nowMs() const override { return m_elapsed.elapsed(); }
    TimerHandle after(int ms, std::function<void()> action) override
    {
        auto alive = std::make_shared<bool>(true);
        QTimer::singleShot(
            std::max(0, ms), QCoreApplication::instance(), [alive, action = std::move(action)] {
                if (*alive) {
                    *alive = false;
                    action();
                }
            });
        return std::make_unique<FlagTimer>(alive);
    }

private:
    QElapsedTimer m_elapsed;
};

} // namespace

std::shared_ptr<MapClock> MapClock::system()
{
    static const std::shared_ptr<MapClock> clock = std::make_shared<SystemClock>();
    return clock;
}

} // namespace vt
