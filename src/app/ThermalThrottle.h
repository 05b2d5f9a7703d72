#pragma once

#include "platform/Published.h"
#include "platform/WorkTier.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

namespace vt {

// Turns the machine's thermal state and power saving into the work tier that
// background work follows, and publishes it in a WorkTier. Heavier tiers and
// changes of power saving apply at once; a lighter thermal state only after it
// has lasted the cooldown.
class ThermalThrottle : public QObject {
    Q_OBJECT

public:
    using Tier = WorkTier::Tier;
    static std::optional<Tier> tierFromRaw(int raw);
    // nominal 0 and fair 1 are normal, serious 2 reduced, critical 3 minimal,
    // anything else reduced.
    static Tier thermalTier(int thermalState);
    // Power saving makes normal reduced; it never lightens a tier nor makes minimal.
    static Tier tierInForce(Tier applied, bool lowPowerMode);

    static constexpr std::chrono::seconds cooldown { 25 };

    // Where the readings and the timers come from; tests hand in their own.
    struct Environment {
        std::function<int()> thermalState;
        std::function<bool()> lowPowerMode;
        // Runs the work once after the delay on the main thread; the returned
        // function calls it off.
        std::function<std::function<void()>(std::chrono::milliseconds, std::function<void()>)> after;
        // Calls the handler whenever a reading may have changed (the system
        // has no change notices here, so the real one polls); ends with the
        // returned subscription.
        std::function<Subscription(std::function<void()>)> watch;

        static Environment system(QObject* timerOwner);
    };

    // The application's throttle; it sets the shared work tier.
    static ThermalThrottle& shared();
    // Publishes into `out`, which must outlive the throttle.
    ThermalThrottle(Environment environment, WorkTier& out, QObject* parent = nullptr);
    ~ThermalThrottle() override;

    // Begins following the system; a second call does nothing. Main thread.
    void start();

    // Where the tier in force is published.
    WorkTier& workTier() const { return m_out; }

    // A reading changed (viaCooldown false) or the cooldown ran out (true).
    void evaluate(bool viaCooldown);
    bool isCoolingDown() const { return bool(m_cancelCooldown); }

private:
    void armCooldown();
    void cancelCooldown();

    Environment m_environment;
    WorkTier& m_out;
    bool m_started = false;
    Tier m_appliedThermalTier = Tier::normal;
    std::function<void()> m_cancelCooldown;
    Subscription m_watch;
};

} // namespace vt
