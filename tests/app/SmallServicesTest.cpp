/*
 * Checks two small helpers through their public calls: which thread QoSWait::signal runs its work
 * on for a given waiter class, and which items OpenArguments keeps and in what form.
 */
#include "app/OpenArguments.h"
#include "platform/QoSWait.h"

#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace vt {
namespace {

TEST(QoSWaitTest, HighClassesSignalFromAnotherThreadOthersOnTheCaller)
{
    const struct {
        std::uint32_t waiter;
        bool fromPool;
    } cases[] = {
        { QoSWait::userInteractive, true },
        { QoSWait::userInitiated, true },
        { QoSWait::defaultClass, false },
        { QoSWait::utility, false },
        { QoSWait::background, false },
        { QoSWait::unspecified, false },
        { 22, false }, // above default but names no class
        { 40, false },
    };
    for (const auto& c : cases) {
        QSemaphore done;
        std::atomic<QThread*> signalledFrom { nullptr };
        QoSWait::signal(
            [&] {
                signalledFrom = QThread::currentThread();
                // Released after the store, so once tryAcquire succeeds the pointer names the
                // thread that ran the work. A null left in it would also differ from the current
                // thread and pass for a pool thread.
                done.release();
            },
            c.waiter);
        ASSERT_TRUE(done.tryAcquire(1, 10000)) << c.waiter;
        EXPECT_EQ(signalledFrom.load() != QThread::currentThread(), c.fromPool) << c.waiter;
    }
}

TEST(QoSWaitTest, WaiterIsWokenThroughTheSemaphore)
{
    QSemaphore semaphore;
    QoSWait::signal(semaphore, QoSWait::userInteractive);
    EXPECT_TRUE(semaphore.tryAcquire(1, 10000));
    QoSWait::signal(semaphore, QoSWait::utility);
    EXPECT_EQ(semaphore.available(), 1);
}

TEST(OpenArgumentsTest, CommandLineItemsBecomeAbsoluteCanonicalPaths)
{
    // Seven items go in and five come out: the empty one and the file URL naming another host are
    // dropped. "../up/b.jpg" is resolved against /work/dir to /work/up/b.jpg, and %20 becomes a
    // space.
    const QStringList items = OpenArguments::fromCommandLine(
        { QStringLiteral("a.jpg"), QString(), QStringLiteral("../up/b.jpg"), QStringLiteral("/abs//c.jpg"),
            QStringLiteral("file:///x/y%20z.jpg"), QStringLiteral("file://otherhost/x.jpg"),
            QStringLiteral("vantorelle://license/zlib") },
        QStringLiteral("/work/dir"));
    EXPECT_EQ(items,
        (QStringList { QStringLiteral("/work/dir/a.jpg"), QStringLiteral("/work/up/b.jpg"),
            QStringLiteral("/abs/c.jpg"), QStringLiteral("/x/y z.jpg"),
            QStringLiteral("vantorelle://license/zlib") }));
}

TEST(OpenArgumentsTest, ForwardedItemsAreCheckedAndBounded)
{
    QStringList many;
    for (int i = 0; i < OpenArguments::kMaxItems + 5; ++i)
        many << QStringLiteral("/f%1").arg(i);
    EXPECT_EQ(OpenArguments::sanitised(many).size(), OpenArguments::kMaxItems);
    // The slash plus kMaxItemLength letters is one character over the limit. The other item is
    // dropped for being relative; unlike on the command line, there is no directory to resolve it
    // against.
    const QString tooLong = QStringLiteral("/") + QString(OpenArguments::kMaxItemLength, QLatin1Char('a'));
    EXPECT_TRUE(OpenArguments::sanitised({ tooLong, QStringLiteral("x/../../etc") }).isEmpty());
}

} // namespace
} // namespace vt
