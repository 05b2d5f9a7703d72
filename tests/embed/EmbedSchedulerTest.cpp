#include "embed/EmbedScheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <condition_variable>
#include <mutex>

namespace vt {
namespace {

TEST(EmbedSchedulerTest, NoFilesReturnsAtOnce)
{
    EmbedScheduler scheduler(6, 8, 30, 10);
    bool worked = false;
    scheduler.run(
        0, [](int) { return QStringLiteral("/"); }, [] { return false; }, [] { return false; },
        [&](int) { return worked = true; });
    EXPECT_FALSE(worked);
}

// Files on one drive start one at a time; the tuner, fed by a fake clock in
// which each file takes one second, tries one more after three good files.
TEST(EmbedSchedulerTest, OneDriveStartsAtOneFileAndTriesOneMore)
{
    EmbedScheduler scheduler(6, 8, 30, 10);
    std::atomic<double> now = 0;
    scheduler.clock = [&] { return now.load(); };
    std::mutex order;
    QList<int> started;
    QStringList decisions;
    scheduler.onDecision = [&](const QString&, const QString& line) { decisions << line; };
    scheduler.run(
        4, [](int) { return QStringLiteral("/"); }, [] { return false; }, [] { return false; },
        [&](int i) {
            {
                std::lock_guard guard(order);
                started << i;
            }
            now = now + 1.0;
            return true;
        });
    EXPECT_EQ(started, QList<int>({ 0, 1, 2, 3 }));
    const auto lanes = scheduler.lanes();
    ASSERT_EQ(lanes.size(), 1u);
    EXPECT_EQ(lanes.at(QStringLiteral("/")).tuner.limit, 2);
    ASSERT_EQ(decisions.size(), 1);
    EXPECT_TRUE(decisions.first().endsWith(QStringLiteral("— try one more")));
}

// A lane hands out batches of at most the given size, in order, and what is
// left when it is fewer in one; here the tuner lets one batch run at a time.
TEST(EmbedSchedulerTest, ALaneHandsOutBatchesOfAtMostTheSize)
{
    EmbedScheduler scheduler(1, 8, 30, 10);
    std::atomic<double> now = 0;
    scheduler.clock = [&] { return now.load(); };
    std::vector<std::vector<int>> batches;
    scheduler.runBatches(
        25, [](int) { return QStringLiteral("/"); }, [] { return false; }, [] { return false; },
        [&](const std::vector<int>& items) {
            batches.push_back(items);
            now = now + 1.0;
            return std::vector<bool>(items.size(), true);
        },
        10);
    std::vector<int> all;
    std::vector<std::size_t> sizes;
    for (const std::vector<int>& batch : batches) {
        all.insert(all.end(), batch.begin(), batch.end());
        sizes.push_back(batch.size());
    }
    std::vector<int> expected(25);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(all, expected);
    EXPECT_EQ(sizes, (std::vector<std::size_t> { 10, 10, 5 }));
}

// While its tuner may still step up from one, a lane's batch is a quarter of
// the most, so the first step waits for a few files only; after it, batches
// are full again. A lane whose tuner cannot grow keeps full batches (above).
TEST(EmbedSchedulerTest, ALanesFirstBatchIsAQuarterWhileItsTunerMayGrow)
{
    EmbedScheduler scheduler(6, 8, 30, 10);
    std::atomic<double> now = 0;
    scheduler.clock = [&] { return now.load(); };
    std::mutex lock;
    std::vector<std::vector<int>> batches;
    scheduler.runBatches(
        40, [](int) { return QStringLiteral("/"); }, [] { return false; }, [] { return false; },
        [&](const std::vector<int>& items) {
            std::lock_guard guard(lock);
            batches.push_back(items);
            now = now + 1.0;
            return std::vector<bool>(items.size(), true);
        },
        16);
    ASSERT_GE(batches.size(), 2u);
    EXPECT_EQ(batches.front(), (std::vector<int> { 0, 1, 2, 3 }));
    std::size_t largest = 0;
    for (const std::vector<int>& batch : batches)
        largest = std::max(largest, batch.size());
    EXPECT_EQ(largest, 16u);
    EXPECT_EQ(scheduler.lanes().at(QStringLiteral("/")).tuner.history.at(1), 2);
}

// A lane says it filled its limit each time it starts a batch that does so
// while files still wait behind it and its tuner may still let one more run;
// here each file takes a second, so three run alone before the limit goes to two.
TEST(EmbedSchedulerTest, ALaneSaysWhenItFillsALimitThatMayGrow)
{
    struct Case {
        int maxPerDrive;
        int files;
        int told;
    };
    const Case cases[] = {
        { 6, 4, 3 }, // the fourth runs under a limit of two, and nothing waits behind it
        { 1, 4, 0 }, // the limit cannot grow
        { 6, 1, 0 }, // nothing waits
    };
    for (const Case& c : cases) {
        EmbedScheduler scheduler(c.maxPerDrive, 8, 30, 10);
        std::atomic<double> now = 0;
        scheduler.clock = [&] { return now.load(); };
        int told = 0;
        scheduler.onLimitFilled = [&] { ++told; };
        scheduler.run(
            c.files, [](int) { return QStringLiteral("/"); }, [] { return false; }, [] { return false; },
            [&](int) {
                now = now + 1.0;
                return true;
            });
        EXPECT_EQ(told, c.told) << c.maxPerDrive << " per drive, " << c.files << " files";
    }
}

// The first drive's files hold until a second drive's file has started, and that
// one waits to see a first-drive file running: the test passes only if the second
// drive does not wait for the first. The bounds keep a wrong scheduler from hanging it.
TEST(EmbedSchedulerTest, TwoDrivesShareTheTotalAndDoNotWaitForEachOther)
{
    EmbedScheduler scheduler(6, 3, 30, 10);
    std::mutex mutex;
    std::condition_variable change;
    bool secondRan = false;
    std::atomic<int> running = 0;
    std::atomic<int> peak = 0;
    std::atomic<bool> secondStartedWhileFirstRan = false;
    int firstRunning = 0;
    scheduler.run(
        20, [](int i) { return i < 10 ? QStringLiteral("/media/a") : QStringLiteral("/media/b"); },
        [] { return false; }, [] { return false; },
        [&](int i) {
            const int now = ++running;
            for (int seen = peak; now > seen && !peak.compare_exchange_weak(seen, now);) { }
            if (i < 10) {
                std::unique_lock lock(mutex);
                ++firstRunning;
                change.notify_all();
                change.wait_for(lock, std::chrono::seconds(30), [&] { return secondRan; });
                --firstRunning;
            } else {
                std::unique_lock lock(mutex);
                change.wait_for(lock, std::chrono::seconds(30), [&] { return firstRunning > 0 || secondRan; });
                if (firstRunning > 0)
                    secondStartedWhileFirstRan = true;
                secondRan = true;
                change.notify_all();
            }
            --running;
            return true;
        });
    EXPECT_LE(peak.load(), 3);
    EXPECT_LE(scheduler.peakTotal(), 3);
    EXPECT_TRUE(secondStartedWhileFirstRan.load());
}

TEST(EmbedSchedulerTest, StopLetsFilesUnderWayFinishAndStartsNoMore)
{
    EmbedScheduler scheduler(6, 8, 30, 10);
    std::atomic<int> done = 0;
    std::atomic<bool> stop = false;
    scheduler.run(
        10, [](int) { return QStringLiteral("/"); }, [&] { return stop.load(); }, [] { return false; },
        [&](int) {
            if (++done == 3)
                stop = true;
            return true;
        });
    EXPECT_EQ(done.load(), 3);
}

// The scheduler looks at the pause again and again while it holds; it is let go
// only after it has looked several times, and nothing may have started before.
TEST(EmbedSchedulerTest, PausedHoldsNewFilesBack)
{
    EmbedScheduler scheduler(6, 8, 30, 10);
    std::atomic<int> done = 0;
    std::atomic<int> looks = 0;
    std::atomic<int> doneWhilePaused = -1;
    scheduler.run(
        3, [](int) { return QStringLiteral("/"); }, [] { return false; },
        [&] {
            if (++looks < 4)
                return true;
            if (doneWhilePaused < 0)
                doneWhilePaused = done.load();
            return false;
        },
        [&](int) {
            ++done;
            return true;
        });
    EXPECT_GE(looks.load(), 4);
    EXPECT_EQ(doneWhilePaused.load(), 0);
    EXPECT_EQ(done.load(), 3);
}

TEST(SmoothCountTest, ClimbsAtThePaceOfTheRealCountNeverAboveIt)
{
    SmoothCount count;
    EXPECT_EQ(count.tick(10, 0.0), 0);
    EXPECT_EQ(count.tick(20, 0.25), 10);
    // 10 more over the last 0.5 s: 5 a quarter second, then 4.
    EXPECT_EQ(count.tick(20, 0.5), 15);
    EXPECT_EQ(count.tick(20, 0.75), 19);
    EXPECT_EQ(count.tick(20, 1.0), 20);
    EXPECT_EQ(count.tick(20, 1.25), 20);
    SmoothCount lagging;
    lagging.tick(0, 0);
    EXPECT_EQ(lagging.tick(0, 1), 0);
    // A jump after a quiet spell: the first tick stands, then at least one a
    // tick, and one more while it lags by more than four steps.
    EXPECT_EQ(lagging.tick(100, 5), 0);
    EXPECT_EQ(lagging.tick(100, 5.25), 2);
}

} // namespace
} // namespace vt
