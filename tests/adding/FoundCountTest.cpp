#include "adding/FoundCount.h"

#include "library/FoundCounter.h"
#include "library/ImageLibrary.h"
#include "support/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <deque>

namespace vt {
namespace {

using namespace std::chrono_literals;

// The poll with a hand-turned clock: each pending look runs when
// the test says 250 ms have passed.
struct FoundCountTest : ::testing::Test {
    ImageLibrary library;
    FoundCount count { library };
    std::deque<std::function<void()>> due;
    QList<std::chrono::milliseconds> delays;
    QList<qint64> published;
    Subscription told;

    void SetUp() override
    {
        count.seams.tickAfter = [this](std::chrono::milliseconds delay, std::function<void()> look) {
            delays.append(delay);
            due.push_back(std::move(look));
        };
        told = library.addFound.subscribe(
            [this](const qint64& n) { published.append(n); }, Published<qint64>::Start::skipCurrentValue);
    }
    // The first look is queued on the main thread.
    void settle() { QCoreApplication::processEvents(); }
    void tick()
    {
        ASSERT_FALSE(due.empty());
        auto look = std::move(due.front());
        due.pop_front();
        look();
    }
};

TEST_F(FoundCountTest, PublishesAtOnceThenEveryQuarterSecondWhileScanning)
{
    library.isScanning.set(true);
    count.start(3, true);
    EXPECT_EQ(published, (QList<qint64> { 0 })); // the fresh start
    settle();
    EXPECT_EQ(library.addFound.get(), 3);
    EXPECT_EQ(delays, (QList<std::chrono::milliseconds> { 250ms }));

    library.addFoundCounter->add(5);
    EXPECT_EQ(library.addFound.get(), 3);
    tick();
    EXPECT_EQ(library.addFound.get(), 8);
    // An unchanged count is not published again.
    tick();
    EXPECT_EQ(published, (QList<qint64> { 0, 3, 8 }));
    EXPECT_EQ(due.size(), 1u);
}

TEST_F(FoundCountTest, AnotherStartWhileScanningKeepsCountingWithTheSamePoll)
{
    library.isScanning.set(true);
    count.start(0, true);
    settle();
    library.addFoundCounter->add(10);
    count.start(4, false);
    settle();
    EXPECT_EQ(library.addFoundCounter->value(), 14);
    EXPECT_EQ(due.size(), 1u); // still the one poll
    tick();
    EXPECT_EQ(library.addFound.get(), 14);
}

TEST_F(FoundCountTest, ThePollEndsWithTheScanAndAFreshStartBeginsAgainFromZero)
{
    library.isScanning.set(true);
    count.start(2, true);
    settle();
    library.addFoundCounter->add(1);
    library.isScanning.set(false);
    tick();
    EXPECT_FALSE(count.tickerRunning());
    EXPECT_TRUE(due.empty());
    // The last count may stay unpublished.
    EXPECT_EQ(library.addFound.get(), 2);

    library.isScanning.set(true);
    count.start(0, true);
    EXPECT_EQ(library.addFoundCounter->value(), 0);
    EXPECT_EQ(library.addFound.get(), 0);
    EXPECT_TRUE(count.tickerRunning());
    settle();
    EXPECT_EQ(due.size(), 1u);
}

TEST(FoundCountTimerTest, TheRealPollPublishesFromTheMainLoop)
{
    ImageLibrary library;
    FoundCount count(library);
    library.isScanning.set(true);
    count.start(1, true);
    ASSERT_TRUE(test::waitUntil([&] { return library.addFound.get() == 1; }));
    library.addFoundCounter->add(41);
    ASSERT_TRUE(test::waitUntil([&] { return library.addFound.get() == 42; }));
    library.isScanning.set(false);
    ASSERT_TRUE(test::waitUntil([&] { return !count.tickerRunning(); }));
}

} // namespace
} // namespace vt
