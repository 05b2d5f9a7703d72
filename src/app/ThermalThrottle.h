#pragma once

#include "platform/Published.h"

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

namespace vt {

// Turns the machine's thermal state and power saving into one work tier that
// background work follows. Heavier tiers and changes of power saving apply at
// once; a lighter thermal state only after it has lasted the cooldown.
class ThermalThrottle : public QObject {
    Q_OBJECT

public:
    enum class Tier { normal = 0, reduced = 1, minimal = 2 };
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

    static ThermalThrottle& shared();
    explicit ThermalThrottle(Environment environment, QObject* parent = nullptr);
    ~ThermalThrottle() override;

    // Begins following the system; a second call does nothing. Main thread.
    void start();
    bool isStarted() const { return m_started; }

    // The tier in force; subscribers get the current value and every change.
    // Main thread.
    Published<Tier> tier { nullptr, Tier::normal };

    // A copy of the tier for any thread.
    Tier snapshot() const;

    // A reading changed (viaCooldown false) or the cooldown ran out (true).
    void evaluate(bool viaCooldown);
    bool isCoolingDown() const { return bool(m_cancelCooldown); }

    // One waiter parked while the tier is minimal. Its resume runs exactly once:
    // when the tier becomes lighter, or when cancel() is called (from any thread).
    class Park {
    public:
        void cancel() { fire(); }
        bool hasFired() const;

    private:
        friend class ThermalThrottle;
        void fire();
        mutable std::mutex m_lock;
        bool m_fired = false;
        std::function<void()> m_resume;
        Subscription m_subscription;
    };
    // Main thread. Resumes at once (and gives none) unless the tier is minimal.
    std::shared_ptr<Park> waitWhileMinimal(std::function<void()> resume);

    // Background threads: blocks while the snapshot is minimal, until it
    // changes or a stop is requested.
    void blockWhileMinimal(std::stop_token stop) const;
    // Background threads blocked in blockWhileMinimal() right now.
    int blockedCount() const;

private:
    void publish(Tier value, bool always);
    void armCooldown();
    void cancelCooldown();

    Environment m_environment;
    bool m_started = false;
    Tier m_appliedThermalTier = Tier::normal;
    std::function<void()> m_cancelCooldown;
    Subscription m_watch;

    mutable std::mutex m_snapshotLock;
    mutable std::condition_variable_any m_snapshotChanged;
    Tier m_snapshot = Tier::normal;
    mutable int m_blocked = 0;
};

} // namespace vt
