/*
 * Checks a queue that runs its tasks one after another away from the calling thread. Tasks go in
 * with async, which does not wait for them, or with sync, which returns once its own task and
 * those queued earlier are done. The tests use sync as a barrier, after which plain variables
 * written by the tasks can be read here. The rest covers nested calls, exceptions and a queue
 * destroyed while work is waiting.
 */
#include "platform/SerialQueue.h"

#include "support/TestSupport.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <pthread.h>

namespace vt {
namespace {

TEST(SerialQueueTest, RunsInOrderOneAtATimeOffTheCallingThread)
{
    // A plain vector without a lock: the pushes are free of races only as long as the queue runs
    // one task at a time.
    std::vector<int> order;
    std::atomic<int> inFlight { 0 };
    std::atomic<bool> overlapped { false };
    std::atomic<bool> ranHere { false };
    const auto caller = std::this_thread::get_id();
    {
        SerialQueue queue(QStringLiteral("Vantorelle.test-order"));
        for (int i = 0; i < 500; ++i) {
            queue.async([&, i] {
                // The counter passes 1 only if a second task starts before the first has reached
                // its decrement below.
                if (++inFlight > 1)
                    overlapped = true;
                if (std::this_thread::get_id() == caller)
                    ranHere = true;
                // Ten of the 500 tasks give up their time slice in the middle, which widens the
                // window for an overlapping task to show.
                if (i % 50 == 0)
                    std::this_thread::yield();
                order.push_back(i);
                --inFlight;
            });
        }
        // An empty task as barrier: when it returns, the 500 before it have run and `order` can be
        // read here.
        queue.sync([] {});
        ASSERT_EQ(order.size(), 500u);
    }
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(order[i], i);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(ranHere);
}

TEST(SerialQueueTest, SyncWaitsForEarlierWorkAndItsOwn)
{
    SerialQueue queue(QStringLiteral("Vantorelle.test-sync"));
    std::atomic<int> done { 0 };
    for (int i = 0; i < 20; ++i)
        queue.async([&] {
            QThread::msleep(1);
            ++done;
        });
    // Starts at -1, so a sync that returned without running its task would not pass.
    int seenInSync = -1;
    queue.sync([&] { seenInSync = done; });
    EXPECT_EQ(seenInSync, 20);
}

TEST(SerialQueueTest, SyncFromInsideTheQueueRunsInline)
{
    SerialQueue queue(QStringLiteral("Vantorelle.test-nested"));
    QStringList steps;
    queue.sync([&] {
        steps << QStringLiteral("outer");
        // The worker is busy with the outer task. If the inner sync queued its work and waited,
        // neither could go on, so it has to run in place, between the two outer steps.
        queue.sync([&] { steps << QStringLiteral("inner"); });
        steps << QStringLiteral("after inner");
    });
    EXPECT_EQ(steps, (QStringList { "outer", "inner", "after inner" }));
}

TEST(SerialQueueTest, IsCurrentOnlyOnItsWorker)
{
    SerialQueue queue(QStringLiteral("Vantorelle.test-current"));
    SerialQueue other(QStringLiteral("Vantorelle.test-other"));
    EXPECT_FALSE(queue.isCurrent());
    bool insideQueue = false;
    // Starts true, so that the false expected below has to come from the call on the other worker.
    bool insideOther = true;
    queue.sync([&] { insideQueue = queue.isCurrent(); });
    other.sync([&] { insideOther = queue.isCurrent(); });
    EXPECT_TRUE(insideQueue);
    EXPECT_FALSE(insideOther);
}

TEST(SerialQueueTest, SyncHandsBackAnException)
{
    SerialQueue queue(QStringLiteral("Vantorelle.test-throw"));
    // An exception that left the worker's thread function would end the process; it has to be
    // carried over to the caller of sync.
    EXPECT_THROW(queue.sync([] { throw std::runtime_error("no"); }), std::runtime_error);
    // The queue keeps working afterwards.
    bool ran = false;
    queue.sync([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(SerialQueueTest, DestructorFinishesQueuedWork)
{
    std::atomic<int> done { 0 };
    {
        // The tasks need at least 50 ms together, so many are still waiting when the scope ends
        // and the destructor has to see them through.
        SerialQueue queue(QStringLiteral("Vantorelle.test-drain"));
        for (int i = 0; i < 50; ++i)
            queue.async([&] {
                QThread::msleep(1);
                ++done;
            });
    }
    EXPECT_EQ(done.load(), 50);
}

TEST(SerialQueueTest, QueueMayBeDestroyedByItsOwnWork)
{
    auto queue = std::make_unique<SerialQueue>(QStringLiteral("Vantorelle.test-self"));
    // Lets this thread queue work without touching the unique_ptr, which the worker resets. Once
    // the gate is open the queue may be gone, so neither is used here after that.
    SerialQueue* raw = queue.get();
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<bool> laterRan { false };
    // Both items are queued before the first may run, which then destroys the queue.
    raw->async([&queue, opened] {
        // Held here until the second task is queued; otherwise the reset could destroy the queue
        // before `raw->async` is called on it. The destructor then runs on the queue's own worker,
        // which cannot wait for itself to end, and the later task must still run.
        opened.wait();
        queue.reset();
    });
    raw->async([&] { laterRan = true; });
    gate.set_value();
    EXPECT_TRUE(test::waitUntil([&] { return laterRan.load(); }));
}

TEST(SerialQueueTest, ThreadIsNamedAfterTheLabel)
{
    SerialQueue queue(QStringLiteral("Vantorelle.package-writes"));
    EXPECT_EQ(queue.label(), QStringLiteral("Vantorelle.package-writes"));
    char name[32] = {};
    queue.sync([&] { pthread_getname_np(pthread_self(), name, sizeof name); });
    // Linux thread names hold 15 characters and a terminating null. The full label has 25; without
    // the part up to the dot it has 14 and fits.
    EXPECT_STREQ(name, "package-writes");
}

} // namespace
} // namespace vt
