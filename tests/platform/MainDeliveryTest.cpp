/*
 * Checks that MainDelivery runs calls on the main thread, whichever thread hands them over, and
 * drops those whose context object has been destroyed. The tests themselves run on the main
 * thread, so a queued call gets its turn only while test::waitUntil is waiting. Until then a test
 * can still destroy a context or check that nothing has run.
 */
#include "platform/MainDelivery.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace vt {
namespace {

// Needs the QCoreApplication to exist already.
QThread* mainThread()
{
    return QCoreApplication::instance()->thread();
}

TEST(MainDeliveryTest, KnowsWhichThreadIsMain)
{
    EXPECT_TRUE(MainDelivery::isMainThread());
    // Starts as true so that the check fails unless the worker really wrote its answer; join makes
    // the plain bool readable here.
    bool onWorker = true;
    std::thread([&] { onWorker = MainDelivery::isMainThread(); }).join();
    EXPECT_FALSE(onWorker);
}

TEST(MainDeliveryTest, PostFromWorkerRunsOnMainThread)
{
    std::atomic<QThread*> ranOn { nullptr };
    // The worker has ended before the wait begins, so the queued call has to outlive the thread
    // that posted it.
    std::thread([&] { MainDelivery::post([&] { ranOn = QThread::currentThread(); }); }).join();
    ASSERT_TRUE(test::waitUntil([&] { return ranOn.load() != nullptr; }));
    EXPECT_EQ(ranOn.load(), mainThread());
}

TEST(MainDeliveryTest, PostOnMainThreadIsQueuedNotInline)
{
    bool ran = false;
    MainDelivery::post([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(test::waitUntil([&] { return ran; }));
}

TEST(MainDeliveryTest, PostsFromOneThreadRunInOrder)
{
    // Needs no lock: the worker only posts, and the appending and reading both happen on the main
    // thread.
    std::vector<int> seen;
    std::thread([&] {
        for (int i = 0; i < 200; ++i)
            MainDelivery::post([&seen, i] { seen.push_back(i); });
    }).join();
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 200; }));
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(seen[i], i);
}

TEST(MainDeliveryTest, ContextGuardsTheCall)
{
    struct Case {
        const char* name;
        bool destroyContextFirst;
        bool fromWorker;
    };
    const Case cases[] = {
        { "alive, main", false, false },
        { "alive, worker", false, true },
        { "gone, main", true, false },
        { "gone, worker", true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto context = std::make_unique<QObject>();
        bool ran = false;
        bool sentinel = false;
        // The context is alive at the time of posting in all four cases, as the worker is joined
        // before the reset below. What differs is whether it still lives when the call's turn
        // comes.
        auto postIt = [&] { MainDelivery::post(context.get(), [&] { ran = true; }); };
        if (c.fromWorker)
            std::thread(postIt).join();
        else
            postIt();
        if (c.destroyContextFirst)
            context.reset();
        // Queued after the guarded call, so once it has run the other has had its turn.
        MainDelivery::post([&] { sentinel = true; });
        ASSERT_TRUE(test::waitUntil([&] { return sentinel; }));
        EXPECT_EQ(ran, !c.destroyContextFirst);
    }
}

TEST(MainDeliveryTest, AfterRunsOnMainThreadFromWorker)
{
    std::atomic<QThread*> ranOn { nullptr };
    QObject context;
    std::thread([&] {
        // The worker ends long before the 20 ms are over, so the delay cannot depend on that
        // thread living on.
        MainDelivery::after(20ms, &context, [&] { ranOn = QThread::currentThread(); });
    }).join();
    ASSERT_TRUE(test::waitUntil([&] { return ranOn.load() != nullptr; }));
    EXPECT_EQ(ranOn.load(), mainThread());
}

TEST(MainDeliveryTest, AfterIsDroppedWhenContextGoes)
{
    auto context = std::make_unique<QObject>();
    bool guardedRan = false;
    bool laterRan = false;
    MainDelivery::after(30ms, context.get(), [&] { guardedRan = true; });
    // Has no context to guard it and is due 120 ms after the guarded call, so once it has run, the
    // other's time has passed and its absence means it was dropped.
    MainDelivery::after(150ms, nullptr, [&] { laterRan = true; });
    context.reset();
    ASSERT_TRUE(test::waitUntil([&] { return laterRan; }));
    EXPECT_FALSE(guardedRan);
}

} // namespace
} // namespace vt
