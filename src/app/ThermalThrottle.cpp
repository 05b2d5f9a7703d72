/*
 * Follows thermal and power readings and publishes the resulting work tier. A polling timer calls
 * back only when a reading differs from the last one; evaluate() then raises the applied tier at
 * once or arms a cooldown timer that calls evaluate() again. Power saving is laid over the applied
 * tier at publishing and never stored in it, so turning it off needs no cooldown.
 */
#include "app/ThermalThrottle.h"

#include "platform/ThermalReadings.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace vt {

namespace {

// Readings are a few small sysfs files; this is how often they are looked at.
constexpr std::chrono::seconds kPollInterval { 5 };

} // namespace

std::optional<ThermalThrottle::Tier> ThermalThrottle::tierFromRaw(int raw)
{
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return Tier(raw);
}

ThermalThrottle::Tier ThermalThrottle::thermalTier(int thermalState)
{
    switch (thermalState) {
    case 0:
    case 1:
        return Tier::normal;
    case 2:
        return Tier::reduced;
    case 3:
        return Tier::minimal;
    default:
        return Tier::reduced;
    }
}

ThermalThrottle::Tier ThermalThrottle::tierInForce(Tier applied, bool lowPowerMode)
{
    if (lowPowerMode && applied != Tier::minimal)
        return Tier::reduced;
    return applied;
}

ThermalThrottle::Environment ThermalThrottle::Environment::system(QObject* timerOwner)
{
    Environment environment;
    environment.thermalState = [] { return ThermalReadings::thermalState(); };
    environment.lowPowerMode = [] { return ThermalReadings::lowPowerMode(); };
    environment.after = [timerOwner](std::chrono::milliseconds delay, std::function<void()> work) {
        auto* timer = new QTimer(timerOwner);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, work = std::move(work)] {
            // The timer is still emitting its signal here, so its deletion has to wait for the
            // event loop.
            timer->deleteLater();
            work();
        });
        timer->start(delay);
        // The timer deletes itself after firing; once it is gone, a late cancel finds the guard
        // null and does nothing.
        QPointer<QTimer> guard(timer);
        return std::function<void()>([guard] {
            if (guard) {
                guard->stop();
                guard->deleteLater();
            }
        });
    };
    environment.watch = [timerOwner](std::function<void()> changed) {
        auto* timer = new QTimer(timerOwner);
        // Held by pointer because the lambda below is not mutable and could not update a captured
        // copy.
        auto last = std::make_shared<std::pair<int, bool>>(
            ThermalReadings::thermalState(), ThermalReadings::lowPowerMode());
        QObject::connect(timer, &QTimer::timeout, timer, [last, changed = std::move(changed)] {
            const std::pair<int, bool> now { ThermalReadings::thermalState(),
                ThermalReadings::lowPowerMode() };
            if (now == *last)
                return;
            *last = now;
            changed();
        });
        timer->start(kPollInterval);
        QPointer<QTimer> guard(timer);
        return Subscription([guard] { delete guard.data(); });
    };
    return environment;
}

ThermalThrottle& ThermalThrottle::shared()
{
    static ThermalThrottle* instance = [] {
        // Starts with an empty environment, because the system one needs the finished throttle as
        // the owner of its timers. The instance is never deleted.
        auto* throttle = new ThermalThrottle(Environment {}, WorkTier::shared());
        // The timers live with the instance, on the main thread.
        throttle->m_environment = Environment::system(throttle);
        // The first caller may be on another thread. No timer has been made yet, so only the
        // throttle itself moves.
        if (QCoreApplication::instance())
            throttle->moveToThread(QCoreApplication::instance()->thread());
        return throttle;
    }();
    return *instance;
}

ThermalThrottle::ThermalThrottle(Environment environment, WorkTier& out, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_out(out)
{
}

ThermalThrottle::~ThermalThrottle()
{
    cancelCooldown();
}

void ThermalThrottle::start()
{
    if (m_started)
        return;
    m_started = true;
    m_appliedThermalTier = thermalTier(m_environment.thermalState());
    if (m_environment.watch) {
        QPointer<ThermalThrottle> self(this);
        m_watch = m_environment.watch([self] {
            if (self)
                self->evaluate(false);
        });
    }
    m_out.publish(tierInForce(m_appliedThermalTier, m_environment.lowPowerMode()), true);
}

// Tiers are compared by value, so a heavier tier must have the larger one. With minimal applied, a
// state of 2 arms the cooldown and minimal stays in force; if the state is 0 when the cooldown
// runs out, the tier goes straight to normal.
void ThermalThrottle::evaluate(bool viaCooldown)
{
    const Tier t = thermalTier(m_environment.thermalState());
    const bool lowPower = m_environment.lowPowerMode();
    if (viaCooldown) {
        if (t < m_appliedThermalTier)
            m_appliedThermalTier = t;
        // The timer has fired, but its cancel function is still stored; clearing it makes
        // isCoolingDown() false.
        cancelCooldown();
    } else if (t > m_appliedThermalTier) {
        m_appliedThermalTier = t;
        cancelCooldown();
    } else if (t < m_appliedThermalTier) {
        // Each change seen while the state stays lighter starts the full 25 seconds again, even a
        // change of power saving alone.
        armCooldown();
    } else {
        cancelCooldown();
    }
    m_out.publish(tierInForce(m_appliedThermalTier, lowPower), false);
}

void ThermalThrottle::armCooldown()
{
    cancelCooldown();
    QPointer<ThermalThrottle> self(this);
    m_cancelCooldown = m_environment.after(cooldown, [self] {
        if (self)
            self->evaluate(true);
    });
}

void ThermalThrottle::cancelCooldown()
{
    // The member is emptied before the call, so a second cancel does nothing.
    if (auto cancel = std::exchange(m_cancelCooldown, {}))
        cancel();
}

} // namespace vt
