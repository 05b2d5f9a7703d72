/*
 * Runs TimeZoneChecks over a real TimeZoneData whose network is replaced by lambdas, so a check
 * ends as offline without touching the internet. The fixture counts the GETs, can hold one open to
 * keep a check running, and collects the alert requests that arrive through the hooks. Callbacks
 * arrive after check() has returned when a check starts, so the tests wait for a flag or for
 * isRunning() to turn false before they look at results.
 */
#include "timezones/TimeZoneChecks.h"

#include "TimeZoneDataFixtures.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace vt {
namespace {

using Alert = TimeZoneData::Alert;

// The flags, counters and lists below are captured through `this` by the network and the hooks, so
// a check must not outlive the fixture.
class TimeZoneChecksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::setEchoToStderr(false);
        data = std::make_unique<TimeZoneData>(
            std::nullopt, folder.file("no-system"), folder.file("support"), defaults);
        data->setNetwork(network());
        checks = std::make_unique<TimeZoneChecks>(*data, hooks());
    }
    void TearDown() override
    {
        // A test may end with a GET still held or a check just started. Releasing it and waiting
        // keeps the background work from using members that are about to be destroyed.
        release = true;
        test::waitUntil([this] { return !checks->isRunning(); });
        Log::setEchoToStderr(true);
    }

    TimeZoneUpdates::Network network()
    {
        // The default answer is what a check reports as "offline". The loop keeps the GET open
        // while `hold` is set, until `release` is set too.
        return { [this](const QUrl&, const QMap<QByteArray, QByteArray>&) {
                    ++gets;
                    while (hold && !release)
                        QThread::msleep(5);
                    return TimeZoneUpdates::Answer {};
                },
            [](const QUrl&, const QString&, qint64) { return false; },
            [](const QString&) { return std::nullopt; } };
    }

    TimeZoneChecks::Hooks hooks()
    {
        return { [this] { return active; }, [this](Alert alert) { return muted.contains(alert); },
            [this](const TimeZoneChecks::AlertRequest& request) { shown << request; } };
    }

    // Runs one check to its end; false when none started.
    bool checkNow()
    {
        bool finished = false;
        // A refused check also calls its callback, so the return value, not `finished`, tells
        // whether a check started.
        if (!checks->check([&](std::optional<TimeZoneData::CheckResult>) { finished = true; }))
            return false;
        return test::waitUntil([&] { return finished; });
    }

    test::TempFolder folder;
    // Declared after `folder`, whose path its initializer uses, and before `data`, which is given
    // a reference to it.
    UserDefaults defaults { folder.file("defaults.json") };
    std::unique_ptr<TimeZoneData> data;
    std::unique_ptr<TimeZoneChecks> checks;
    std::atomic<int> gets { 0 };
    std::atomic<bool> hold { false };
    std::atomic<bool> release { false };
    bool active = true;
    QSet<Alert> muted;
    QList<TimeZoneChecks::AlertRequest> shown;
};

TEST_F(TimeZoneChecksTest, OneCheckAtATime)
{
    hold = true;
    std::optional<TimeZoneData::CheckResult> first;
    bool firstDone = false;
    ASSERT_TRUE(checks->check([&](auto result) {
        first = result;
        firstDone = true;
    }));
    // Waiting for the GET proves that the first check is really in its network call when the
    // second is asked for.
    ASSERT_TRUE(test::waitUntil([&] { return gets == 1; }));
    bool secondCalled = false;
    // Starts with a value, so that finding it empty proves the callback was given nullopt.
    std::optional<TimeZoneData::CheckResult> second { TimeZoneData::CheckResult {} };
    EXPECT_FALSE(checks->check([&](auto result) {
        second = result;
        secondCalled = true;
    }));
    // The refused caller is answered before check() returns; there is no wait here.
    EXPECT_TRUE(secondCalled);
    EXPECT_FALSE(second);
    release = true;
    ASSERT_TRUE(test::waitUntil([&] { return firstDone; }));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->map, "offline");
    EXPECT_FALSE(checks->isRunning());
    EXPECT_EQ(gets, 1);
}

TEST_F(TimeZoneChecksTest, WakeChecksOnlyAfterADay)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // 23 hours is 82800 seconds, short of a day. The second date, 86400 seconds back, is exactly a
    // day and already counts as due.
    defaults.set("VT.tz.lastCheck", PlistValue(PlistDate::fromDateTime(now.addSecs(-23 * 3600))));
    checks->wokeUp(now);
    EXPECT_FALSE(checks->isRunning());
    defaults.set("VT.tz.lastCheck", PlistValue(PlistDate::fromDateTime(now.addSecs(-24 * 3600))));
    checks->wokeUp(now);
    EXPECT_TRUE(checks->isRunning());
    ASSERT_TRUE(test::waitUntil([this] { return !checks->isRunning(); }));
    EXPECT_EQ(gets, 1);
    // With no recorded check at all, waking starts one. It is left running for TearDown to wait
    // for.
    defaults.remove("VT.tz.lastCheck");
    checks->wokeUp(now);
    EXPECT_TRUE(checks->isRunning());
}

TEST_F(TimeZoneChecksTest, AlertsWaitUntilTheApplicationIsActive)
{
    // Offline for 40 days and no system rules: two alerts are due after the check.
    data->loadIfNeeded();
    // Loading records a first-check date of its own, so the 40-day-old one is set after the load.
    defaults.set("VT.tz.firstCheck",
        PlistValue(PlistDate::fromDateTime(QDateTime::currentDateTimeUtc().addDays(-40))));
    active = false;
    ASSERT_TRUE(checkNow());
    // The second check finds the same two alerts still waiting. They must not be queued twice, so
    // two are shown on activation and not four.
    ASSERT_TRUE(checkNow());
    EXPECT_TRUE(shown.isEmpty());

    active = true;
    checks->becameActive();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].alert, Alert::cantCheck);
    EXPECT_EQ(shown[0].kind, "tzCantCheck");
    EXPECT_EQ(shown[0].message, "Could not check for time zone updates");
    EXPECT_EQ(
        shown[0].informativeText, "An internet connection is needed to keep the time zone rules up to date.");
    EXPECT_EQ(shown[0].button, "OK");
    EXPECT_EQ(shown[1].alert, Alert::cantReadMacOS);
    EXPECT_EQ(shown[1].message, "Cannot read the system time zone data");
    EXPECT_EQ(shown[1].informativeText,
        "Vantorelle will keep using its time zone data. Updating Vantorelle installs newer data.");
    // One waiting observer: a second activation shows nothing more.
    checks->becameActive();
    EXPECT_EQ(shown.size(), 2);

    // Each check shows them again while they last, except the muted ones.
    muted.insert(Alert::cantCheck);
    ASSERT_TRUE(checkNow());
    // Two from before plus the one that is not muted.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[2].alert, Alert::cantReadMacOS);
}

TEST_F(TimeZoneChecksTest, SessionMutingAndSuppressionKeys)
{
    EXPECT_EQ(TimeZoneChecks::suppressionKey(Alert::cantCheck), "VT.suppressRefusalResult.tzCantCheck");
    EXPECT_EQ(
        TimeZoneChecks::suppressionKey(Alert::cantReadMacOS), "VT.suppressRefusalResult.tzCantReadMacOS");
    EXPECT_EQ(TimeZoneChecks::suppressionKey(Alert::cantCheckMap), "VT.suppressRefusalResult.tzCantCheckMap");

    // The default test: muted until the application quits.
    TimeZoneChecks::Hooks withDefaultMute = hooks();
    // Without this hook the checks fall back on their own session muting, which muteForSession()
    // fills.
    withDefaultMute.isMuted = nullptr;
    checks = std::make_unique<TimeZoneChecks>(*data, withDefaultMute);
    data->loadIfNeeded();
    defaults.set("VT.tz.firstCheck",
        PlistValue(PlistDate::fromDateTime(QDateTime::currentDateTimeUtc().addDays(-40))));
    checks->muteForSession(Alert::cantCheck);
    ASSERT_TRUE(checkNow());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].alert, Alert::cantReadMacOS);

    // Reset Warnings forgets the choice kept until quitting: the alert comes back in this run.
    checks->unmuteSession();
    // Leaves just the alerts of the next check in the list, so index 0 is the unmuted one.
    shown.clear();
    ASSERT_TRUE(checkNow());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].alert, Alert::cantCheck);
}

TEST_F(TimeZoneChecksTest, SystemTimeZoneChangeIsADataChange)
{
    int posts = 0;
    // The observer is registered without a sender, so the handler itself counts posts from this
    // test's data alone. The post arrives before systemTimeZoneChanged() returns.
    const auto token = NotificationCenter::shared().observe(TimeZoneData::changed, nullptr,
        [&](const Notification& n) { posts += n.sender == data.get() ? 1 : 0; });
    checks->systemTimeZoneChanged();
    EXPECT_EQ(posts, 1);
    NotificationCenter::shared().removeObserver(token);
}

} // namespace
} // namespace vt
