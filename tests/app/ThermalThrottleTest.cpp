/*
 * Drives ThermalThrottle with faked readings and timers, and checks the tier it publishes into a
 * WorkTier. A test sets a reading, the fake calls the handler that the throttle registered in
 * start(), and the new tier shows up in the WorkTier. A heavier tier shows at once, while a
 * lighter thermal tier waits for a timer that runs only inside advance(), so the cooldown is
 * tested without real waiting. The last tests take the consumer's side: work that parks or blocks
 * while the tier is minimal.
 */
#include "app/ThermalThrottle.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vt {
namespace {

using Tier = ThermalThrottle::Tier;

// Readings and timers under the test's control; time moves only by advance().
struct FakeSystem {
    int thermal = 0;
    bool lowPower = false;
    double now = 0;
    int watchers = 0;
    std::function<void()> notify;

    struct Pending {
        double at;
        std::function<void()> work;
        // Cleared when the timer is cancelled or has fired; advance() skips such entries, which
        // stay in the list.
        bool alive = true;
    };
    std::vector<std::shared_ptr<Pending>> pending;

    // The closures capture this, so the FakeSystem must stay at its address and outlive every
    // throttle built from it.
    ThermalThrottle::Environment environment()
    {
        ThermalThrottle::Environment e;
        e.thermalState = [this] { return thermal; };
        e.lowPowerMode = [this] { return lowPower; };
        e.after = [this](std::chrono::milliseconds delay, std::function<void()> work) {
            auto p = std::make_shared<Pending>(Pending { now + delay.count() / 1000.0, std::move(work) });
            pending.push_back(p);
            // Cancelling only clears the flag. The closure shares ownership of the entry, so it
            // stays valid when the vector grows and moves its elements.
            return std::function<void()>([p] { p->alive = false; });
        };
        e.watch = [this](std::function<void()> handler) {
            ++watchers;
            notify = std::move(handler);
            // Ending the subscription empties notify, which is why the setters test it before
            // calling.
            return Subscription([this] { notify = {}; });
        };
        return e;
    }

    void advance(double seconds)
    {
        const double end = now + seconds;
        for (;;) {
            // Takes the earliest live timer due by the end and searches again after each one,
            // because the work may add or cancel timers. The shared pointer is a copy, so the
            // entry survives a push_back made by its own work.
            std::shared_ptr<Pending> next;
            for (const auto& p : pending) {
                if (p->alive && p->at <= end && (!next || p->at < next->at))
                    next = p;
            }
            if (!next)
                break;
            // The clock stands at the timer's own due time while its work runs, so a timer set by
            // that work counts from there and can still fire within the same advance().
            now = next->at;
            next->alive = false;
            next->work();
        }
        now = end;
    }

    // The system reports a change.
    void setThermal(int value)
    {
        thermal = value;
        if (notify)
            notify();
    }
    void setLowPower(bool value)
    {
        lowPower = value;
        if (notify)
            notify();
    }
};

struct Started {
    FakeSystem system;
    WorkTier work;
    // Declared after system and work because it is built from them; it is also destroyed before
    // them, while its closures can still reach the system.
    ThermalThrottle throttle { system.environment(), work };
    Started(int thermal = 0, bool lowPower = false)
    {
        // The readings are set before start(), so the first tier comes from them and not from a
        // reported change.
        system.thermal = thermal;
        system.lowPower = lowPower;
        throttle.start();
    }
    Tier tier() const { return work.tier.get(); }
};

TEST(ThermalThrottleTest, TiersOfThermalStatesAndPowerSaving)
{
    // States outside 0 to 3, here 4 and -1, count as reduced: neither full speed nor a standstill.
    const struct {
        int state;
        Tier tier;
    } cases[] = { { 0, Tier::normal }, { 1, Tier::normal }, { 2, Tier::reduced }, { 3, Tier::minimal },
        { 4, Tier::reduced }, { -1, Tier::reduced } };
    for (const auto& c : cases)
        EXPECT_EQ(ThermalThrottle::thermalTier(c.state), c.tier) << c.state;

    // Power saving sets a floor of reduced and never lightens a heavier thermal tier.
    EXPECT_EQ(ThermalThrottle::tierInForce(Tier::normal, true), Tier::reduced);
    EXPECT_EQ(ThermalThrottle::tierInForce(Tier::reduced, true), Tier::reduced);
    EXPECT_EQ(ThermalThrottle::tierInForce(Tier::minimal, true), Tier::minimal);
    EXPECT_EQ(ThermalThrottle::tierInForce(Tier::normal, false), Tier::normal);
    EXPECT_EQ(ThermalThrottle::tierFromRaw(2), Tier::minimal);
    EXPECT_EQ(ThermalThrottle::tierFromRaw(3), std::nullopt);
    EXPECT_EQ(ThermalThrottle::tierFromRaw(-1), std::nullopt);

    EXPECT_EQ(Started(0).tier(), Tier::normal);
    EXPECT_EQ(Started(2).tier(), Tier::reduced);
    EXPECT_EQ(Started(3).tier(), Tier::minimal);
    EXPECT_EQ(Started(0, true).tier(), Tier::reduced);
}

// Background work reads the shared work tier: the application's throttle must
// publish there.
TEST(ThermalThrottleTest, TheApplicationsThrottlePublishesIntoTheSharedWorkTier)
{
    EXPECT_EQ(&ThermalThrottle::shared().workTier(), &WorkTier::shared());
}

TEST(ThermalThrottleTest, HeavierAtOnceLighterAfterTheCooldown)
{
    Started s;
    s.system.setThermal(2);
    EXPECT_EQ(s.tier(), Tier::reduced);
    s.system.setThermal(1);
    EXPECT_EQ(s.tier(), Tier::reduced);
    // The cooldown is 25 seconds: at 24.9 the tier still holds, and the last 0.1 brings the
    // change.
    s.system.advance(24.9);
    EXPECT_EQ(s.tier(), Tier::reduced);
    s.system.advance(0.1);
    EXPECT_EQ(s.tier(), Tier::normal);
    EXPECT_FALSE(s.throttle.isCoolingDown());
}

TEST(ThermalThrottleTest, ARelapseCallsOffThePendingLightening)
{
    Started s;
    s.system.setThermal(2);
    s.system.setThermal(1);
    s.system.advance(10);
    s.system.setThermal(2);
    EXPECT_FALSE(s.throttle.isCoolingDown());
    // The lightening was due at 25. Time now runs to 70, so a timer that had not been called off
    // would have fired.
    s.system.advance(60);
    EXPECT_EQ(s.tier(), Tier::reduced);
}

TEST(ThermalThrottleTest, EachLighteningRestartsTheCooldown)
{
    Started s;
    s.system.setThermal(3);
    EXPECT_EQ(s.tier(), Tier::minimal);
    s.system.setThermal(2);
    s.system.advance(10);
    // Due first at 25; this change at 10 moves it to 35. At 34 the tier is still minimal, at 35 it
    // goes to normal without a stop at reduced.
    s.system.setThermal(0);
    s.system.advance(24);
    EXPECT_EQ(s.tier(), Tier::minimal);
    s.system.advance(1);
    EXPECT_EQ(s.tier(), Tier::normal); // straight to normal

    Started t;
    t.system.setThermal(3);
    t.system.setThermal(2);
    t.system.advance(25);
    EXPECT_EQ(t.tier(), Tier::reduced);
}

TEST(ThermalThrottleTest, PowerSavingAppliesAtOnceBothWays)
{
    Started s;
    s.system.setLowPower(true);
    EXPECT_EQ(s.tier(), Tier::reduced);
    // No advance() here: the cooldown holds back thermal lightening only.
    s.system.setLowPower(false);
    EXPECT_EQ(s.tier(), Tier::normal);
    s.system.setThermal(3);
    s.system.setLowPower(true);
    EXPECT_EQ(s.tier(), Tier::minimal);
}

TEST(ThermalThrottleTest, StartsOncePublishesChangesAndKeepsASnapshot)
{
    FakeSystem system;
    WorkTier work;
    ThermalThrottle throttle(system.environment(), work);
    std::vector<Tier> seen;
    Subscription subscription = work.tier.subscribe([&](const Tier& t) { seen.push_back(t); });
    throttle.start();
    throttle.start();
    EXPECT_EQ(system.watchers, 1);
    system.setThermal(1); // same tier: nothing published
    system.setThermal(2);
    EXPECT_EQ(seen, (std::vector<Tier> { Tier::normal, Tier::normal, Tier::reduced }));

    Tier fromThread = Tier::normal;
    std::thread reader([&] { fromThread = work.snapshot(); });
    reader.join();
    EXPECT_EQ(fromThread, Tier::reduced);
}

TEST(ThermalThrottleTest, WaitingWhileMinimalResumesExactlyOnce)
{
    Started s;
    int resumed = 0;
    // Null means there was nothing to wait for: the handler has already run during the call.
    EXPECT_EQ(s.work.waitWhileMinimal([&] { ++resumed; }), nullptr);
    EXPECT_EQ(resumed, 1);

    s.system.setThermal(3);
    auto park = s.work.waitWhileMinimal([&] { ++resumed; });
    ASSERT_NE(park, nullptr);
    EXPECT_EQ(resumed, 1);
    s.system.setThermal(2);
    s.system.advance(25);
    EXPECT_EQ(resumed, 2);
    park->cancel(); // after the change: no second resume
    EXPECT_EQ(resumed, 2);

    s.system.setThermal(3);
    auto cancelled = s.work.waitWhileMinimal([&] { ++resumed; });
    // Cancelling a parked wait runs its handler instead of dropping it, so the count goes from 2
    // to 3 and the later lightening adds nothing.
    cancelled->cancel();
    EXPECT_EQ(resumed, 3);
    s.system.setThermal(0);
    s.system.advance(25);
    EXPECT_EQ(resumed, 3);
    EXPECT_TRUE(cancelled->hasFired());
}

TEST(ThermalThrottleTest, BackgroundThreadsBlockWhileMinimal)
{
    Started s(3);
    std::atomic<bool> through = false;
    std::jthread worker([&](std::stop_token stop) {
        s.work.blockWhileMinimal(stop);
        through = true;
    });
    // Waits until the worker is counted as blocked; otherwise through could be false merely
    // because the thread had not started.
    ASSERT_TRUE(test::waitUntil([&] { return s.work.blockedCount() == 1; }));
    EXPECT_FALSE(through);
    s.system.setThermal(2);
    s.system.advance(25);
    worker.join();
    EXPECT_TRUE(through);

    through = false;
    s.system.setThermal(3);
    ASSERT_EQ(s.work.snapshot(), Tier::minimal);
    std::jthread stopped([&](std::stop_token stop) {
        s.work.blockWhileMinimal(stop);
        through = true;
    });
    ASSERT_TRUE(test::waitUntil([&] { return s.work.blockedCount() == 1; }));
    EXPECT_FALSE(through);
    // The tier is still minimal, so only the stop request can let this thread through.
    stopped.request_stop();
    stopped.join();
    EXPECT_TRUE(through);
    EXPECT_EQ(s.work.blockedCount(), 0);
}

} // namespace
} // namespace vt
