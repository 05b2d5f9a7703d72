/*
 * Checks a group that counts pieces of work: enter() adds one, leave() takes one away, wait()
 * blocks until none are left or its limit passes, and notify() has a callback run on the main
 * thread at that point. Such callbacks need the main loop, which the tests run through
 * drainMainQueue() or waitUntil().
 */
#include "platform/WorkGroup.h"

#include "platform/MainDelivery.h"
#include "platform/SerialQueue.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace vt {
namespace {

// Runs the main loop until everything posted so far has run.
void drainMainQueue()
{
    bool reached = false;
    // Relies on posts running in order: once this one has run, so have those made before it.
    MainDelivery::post([&] { reached = true; });
    ASSERT_TRUE(test::waitUntil([&] { return reached; }));
}

TEST(WorkGroupTest, WaitWithLimitReportsWhetherAllLeft)
{
    WorkGroup group;
    EXPECT_TRUE(group.wait(0ms)); // empty from the start

    group.enter();
    group.enter();
    EXPECT_FALSE(group.wait(20ms));
    group.leave();
    EXPECT_FALSE(group.wait(20ms)) << "one piece is still in the group";

    // The waiter is woken by a leave on another thread.
    std::thread worker([&] {
        QThread::msleep(20);
        group.leave();
    });
    // The limit is only an upper bound; the wait should end after about 20 ms.
    EXPECT_TRUE(group.wait(10s));
    worker.join();
}

TEST(WorkGroupTest, WaitReturnsOnceEveryPieceHasLeft)
{
    WorkGroup group;
    std::atomic<int> done { 0 };
    std::vector<std::thread> workers;
    for (int i = 0; i < 8; ++i) {
        // Entered before the thread starts; otherwise wait() could find the group empty and return
        // early.
        group.enter();
        workers.emplace_back([&] {
            for (int k = 0; k < 5; ++k) {
                QThread::msleep(1);
                ++done;
            }
            group.leave();
        });
    }
    group.wait();
    // 8 workers add 5 each. Read before the joins, so wait() alone has to ensure the total.
    EXPECT_EQ(done.load(), 40);
    for (auto& worker : workers)
        worker.join();
}

TEST(WorkGroupTest, NotifyRunsOnMainThreadAfterTheLastLeave)
{
    WorkGroup group;
    SerialQueue queue(QStringLiteral("Vantorelle.test-group"));
    group.enter();
    group.enter();
    std::atomic<QThread*> notifiedOn { nullptr };
    group.notify([&] { notifiedOn = QThread::currentThread(); });

    // sync() returns after the leave, so a notification sent too early would already be posted
    // when the queue is drained.
    queue.sync([&] { group.leave(); });
    drainMainQueue();
    EXPECT_EQ(notifiedOn.load(), nullptr) << "notified with one piece still in the group";

    queue.async([&] { group.leave(); });
    ASSERT_TRUE(test::waitUntil([&] { return notifiedOn.load() != nullptr; }));
    EXPECT_EQ(notifiedOn.load(), QCoreApplication::instance()->thread());
}

TEST(WorkGroupTest, NotifyOnEmptyGroupRunsOnceQueued)
{
    WorkGroup group;
    int runs = 0;
    group.notify([&] { ++runs; });
    EXPECT_EQ(runs, 0); // queued, not inline
    drainMainQueue();
    EXPECT_EQ(runs, 1);

    // A notifier fires once; later rounds of the group do not repeat it.
    group.enter();
    group.leave();
    drainMainQueue();
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace vt
