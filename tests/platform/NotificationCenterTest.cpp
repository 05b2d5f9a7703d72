/*
 * Registers lambdas that record what they are given, posts notifications, and compares the records
 * with what was sent. A post on the main thread runs its observers before it returns; a post from
 * a worker waits until the main loop runs. An observer leaves by its token or when its context
 * object is destroyed, even in the middle of a delivery. The lambdas write to locals by reference,
 * so none may be called once its test has returned: a center local to a test ends with it, and the
 * test of the shared center removes its observer.
 */
#include "platform/NotificationCenter.h"

#include "platform/MainDelivery.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace vt {
namespace {

const QString kAnswer = QStringLiteral("VTDriveAnswerChanged");
const QString kZones = QStringLiteral("VT.timeZoneDataChanged");

TEST(NotificationCenterTest, PostOnMainThreadDeliversBeforeReturning)
{
    NotificationCenter center;
    QObject sender;
    std::vector<Notification> got;
    center.observe(kAnswer, nullptr, [&](const Notification& n) { got.push_back(n); });

    center.post(kAnswer, { { QStringLiteral("path"), QStringLiteral("/media/x") } }, &sender);
    // No event loop has run since the post, so an entry here can only come from a direct call. The
    // check has to stop the test, because got[0] is read next.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, kAnswer);
    EXPECT_EQ(got[0].userInfo.value(QStringLiteral("path")).toString(), QStringLiteral("/media/x"));
    EXPECT_EQ(got[0].sender.data(), &sender);
}

TEST(NotificationCenterTest, ObserversSeeOnlyTheirNameOrEverything)
{
    NotificationCenter center;
    QStringList answers, zones, all;
    center.observe(kAnswer, nullptr, [&](const Notification& n) { answers << n.name; });
    center.observe(kZones, nullptr, [&](const Notification& n) { zones << n.name; });
    // A null name subscribes to every notification, so this list also gets the third post, which
    // has no observer by name.
    center.observe(QString(), nullptr, [&](const Notification& n) { all << n.name; });

    center.post(kAnswer);
    center.post(kZones);
    center.post(QStringLiteral("VT.somethingElse"));
    EXPECT_EQ(answers, QStringList { kAnswer });
    EXPECT_EQ(zones, QStringList { kZones });
    EXPECT_EQ(all, (QStringList { kAnswer, kZones, QStringLiteral("VT.somethingElse") }));
}

TEST(NotificationCenterTest, PostsFromAWorkerArriveOnMainThreadInOrder)
{
    NotificationCenter center;
    std::vector<int> order;
    // Starts true and is only ever combined with "and", so a single delivery on another thread
    // leaves it false to the end.
    bool allOnMain = true;
    center.observe(kAnswer, nullptr, [&](const Notification& n) {
        allOnMain = allOnMain && QThread::currentThread() == QCoreApplication::instance()->thread();
        order.push_back(n.userInfo.value(QStringLiteral("i")).toInt());
    });
    std::thread worker([&] {
        for (int i = 0; i < 300; ++i)
            center.post(kAnswer, { { QStringLiteral("i"), i } });
    });
    // The main thread blocks here without running its loop, so all 300 posts are waiting when the
    // next line finds the list empty. The join also comes first because a failed assertion below
    // returns from the test, and a std::thread that is still joinable ends the program when it is
    // destroyed.
    worker.join();
    EXPECT_TRUE(order.empty()) << "delivered before the main loop ran";
    ASSERT_TRUE(test::waitUntil([&] { return order.size() == 300; }));
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(order[i], i);
    EXPECT_TRUE(allOnMain);
}

TEST(NotificationCenterTest, RemovedObserversAreNotCalled)
{
    struct Case {
        const char* name;
        bool removeByToken; // else by destroying the context
    };
    for (const Case& c : { Case { "token", true }, Case { "context destroyed", false } }) {
        SCOPED_TRACE(c.name);
        NotificationCenter center;
        auto context = std::make_unique<QObject>();
        int removedCalls = 0;
        int keptCalls = 0;
        const auto token
            = center.observe(kAnswer, context.get(), [&](const Notification&) { ++removedCalls; });
        // This observer has no context and is not removed, so it counts both posts, 2, while the
        // other stops at 1. That shows a removal takes out one observer and not all of that name.
        center.observe(kAnswer, nullptr, [&](const Notification&) { ++keptCalls; });
        center.post(kAnswer);
        if (c.removeByToken)
            center.removeObserver(token);
        else
            context.reset();
        center.post(kAnswer);
        EXPECT_EQ(removedCalls, 1);
        EXPECT_EQ(keptCalls, 2);
    }
}

TEST(NotificationCenterTest, ObserversMayRemoveDuringDelivery)
{
    NotificationCenter center;
    QStringList calls;
    // Declared before the observers because the first lambda captures them by reference: it reads
    // the tokens at delivery, when both have been assigned, and not the zeros they hold while it
    // is being registered.
    NotificationCenter::Token first = 0, third = 0;
    auto context = std::make_unique<QObject>();
    first = center.observe(kAnswer, nullptr, [&](const Notification&) {
        calls << QStringLiteral("first");
        center.removeObserver(first); // itself
        center.removeObserver(third); // one not yet called
    });
    center.observe(kAnswer, nullptr, [&](const Notification&) {
        calls << QStringLiteral("second");
        context.reset(); // the context of a later observer
    });
    third = center.observe(kAnswer, nullptr, [&](const Notification&) { calls << QStringLiteral("third"); });
    center.observe(kAnswer, context.get(), [&](const Notification&) { calls << QStringLiteral("fourth"); });
    center.observe(kAnswer, nullptr, [&](const Notification&) { calls << QStringLiteral("fifth"); });

    // The first observer takes out itself and the third, the second destroys the context of the
    // fourth, so "first", "second" and "fifth" remain. An observer removed during a delivery is
    // thus skipped in that same delivery, and those after it are still reached.
    center.post(kAnswer);
    EXPECT_EQ(calls, (QStringList { "first", "second", "fifth" }));
    calls.clear();
    // The second observer resets the context again here; it is already null, so that does nothing.
    center.post(kAnswer);
    EXPECT_EQ(calls, (QStringList { "second", "fifth" }));
}

TEST(NotificationCenterTest, QueuedPostsToADestroyedCenterAreDropped)
{
    int calls = 0;
    {
        auto center = std::make_unique<NotificationCenter>();
        center->observe(kAnswer, nullptr, [&](const Notification&) { ++calls; });
        // The worker is joined before the block ends, so the post is complete but not delivered
        // when the center is destroyed, as the main loop has not run in between.
        std::thread([&] { center->post(kAnswer); }).join();
    }
    bool drained = false;
    // This marker is sent after the notification, and the count is read once it has come through.
    MainDelivery::post([&] { drained = true; });
    ASSERT_TRUE(test::waitUntil([&] { return drained; }));
    EXPECT_EQ(calls, 0);
}

TEST(NotificationCenterTest, SharedCenterIsOneInstance)
{
    NotificationCenter& center = NotificationCenter::shared();
    EXPECT_EQ(&center, &NotificationCenter::shared());
    int calls = 0;
    const auto token = center.observe(kZones, nullptr, [&](const Notification&) { ++calls; });
    NotificationCenter::shared().post(kZones);
    // The shared center lives on after this test, while the lambda refers to the local count, so
    // the observer must be gone before the test returns. The post that follows proves that it is:
    // the count stays at 1.
    center.removeObserver(token);
    NotificationCenter::shared().post(kZones);
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace vt
