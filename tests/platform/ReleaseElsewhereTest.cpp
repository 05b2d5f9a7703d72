#include "platform/ReleaseElsewhere.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

using namespace vt;

namespace {

// Where and how often elements were destroyed.
struct Destructions {
    std::mutex lock;
    std::condition_variable changed;
    qsizetype count = 0;
    std::set<std::thread::id> threads;

    void note()
    {
        std::lock_guard<std::mutex> hold(lock);
        ++count;
        threads.insert(std::this_thread::get_id());
        changed.notify_all();
    }
    bool waitFor(qsizetype wanted)
    {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(30), [&] { return count >= wanted; });
    }
};

Destructions* watched = nullptr;

struct Counted {
    int value = 7;
    ~Counted()
    {
        if (watched)
            watched->note();
    }
};

// What was handed over before is done once a later task has run.
void drain()
{
    std::mutex lock;
    std::condition_variable ran;
    bool done = false;
    ReleaseElsewhere::run([&] {
        std::lock_guard<std::mutex> hold(lock);
        done = true;
        ran.notify_all();
    });
    std::unique_lock<std::mutex> hold(lock);
    ASSERT_TRUE(ran.wait_for(hold, std::chrono::seconds(30), [&] { return done; }));
}

// `count` elements were freed, none on this thread; the count starts again.
void expectFreedElsewhere(Destructions& destructions, qsizetype count)
{
    ASSERT_TRUE(destructions.waitFor(count));
    drain();
    std::lock_guard<std::mutex> hold(destructions.lock);
    EXPECT_EQ(destructions.count, count);
    EXPECT_FALSE(destructions.threads.contains(std::this_thread::get_id()));
    destructions.count = 0;
    destructions.threads.clear();
}

} // namespace

// A long list whose last holder lets it go is freed on another thread, each
// element once; a short one is freed at once where it is let go of.
TEST(ReleaseElsewhereTest, ALongListHeldOnceIsFreedOnAnotherThreadAndAShortOneAtOnce)
{
    Destructions destructions;
    watched = &destructions;
    const qsizetype longSize = ReleaseElsewhere::kShortList * 4;
    {
        QList<Counted> list(longSize);
        ReleaseElsewhere::list(std::move(list));
    }
    expectFreedElsewhere(destructions, longSize);

    const qsizetype shortSize = ReleaseElsewhere::kShortList - 1;
    ReleaseElsewhere::list(QList<Counted>(shortSize));
    {
        std::lock_guard<std::mutex> hold(destructions.lock);
        EXPECT_EQ(destructions.count, shortSize);
        EXPECT_EQ(destructions.threads, std::set<std::thread::id> { std::this_thread::get_id() });
    }
    watched = nullptr;
}

// A list another holder still shares is only let go of: the other holder keeps
// every element, and replacing a held list hands over the new one.
TEST(ReleaseElsewhereTest, ASharedListStaysWithItsOtherHolder)
{
    Destructions destructions;
    const qsizetype size = ReleaseElsewhere::kShortList * 2;
    QList<Counted> kept(size);
    watched = &destructions;
    QList<Counted> held = kept;
    QList<Counted> next(3);
    next[1].value = 9;
    ReleaseElsewhere::replace(held, next);
    drain();
    {
        std::lock_guard<std::mutex> hold(destructions.lock);
        EXPECT_EQ(destructions.count, 0);
    }
    EXPECT_EQ(held.constData(), next.constData());
    EXPECT_EQ(held.at(1).value, 9);
    ASSERT_EQ(kept.size(), size);
    EXPECT_EQ(kept.at(size - 1).value, 7);
    watched = nullptr;
}

// A hash is let go of as a list is: a long one held once is freed on another
// thread, each value once; a short one, or one still shared, where it is let go of.
TEST(ReleaseElsewhereTest, ALongHashHeldOnceIsFreedOnAnotherThread)
{
    const auto made = [](qsizetype size) {
        QHash<int, Counted> hash;
        hash.reserve(size);
        for (int i = 0; i < size; ++i)
            hash.insert(i, Counted());
        return hash;
    };
    Destructions destructions;
    const qsizetype longSize = ReleaseElsewhere::kShortList * 2;
    QHash<int, Counted> longHash = made(longSize);
    QHash<int, Counted> shortHash = made(ReleaseElsewhere::kShortList - 1);
    QHash<int, Counted> kept = made(longSize);
    QHash<int, Counted> shared = kept;
    watched = &destructions;
    ReleaseElsewhere::hash(std::move(longHash));
    expectFreedElsewhere(destructions, longSize);
    ReleaseElsewhere::hash(std::move(shortHash));
    ReleaseElsewhere::hash(std::move(shared));
    drain();
    {
        std::lock_guard<std::mutex> hold(destructions.lock);
        EXPECT_EQ(destructions.count, ReleaseElsewhere::kShortList - 1);
        EXPECT_EQ(destructions.threads, std::set<std::thread::id> { std::this_thread::get_id() });
    }
    EXPECT_EQ(kept.size(), longSize);
    watched = nullptr;
}

// Once the process ends, lists waiting for the release thread, and those handed
// over later, are kept rather than freed: the system takes them back at once.
TEST(ReleaseElsewhereDeathTest, OnceTheProcessEndsNothingHandedOverIsFreed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Destructions destructions;
            watched = &destructions;
            std::mutex lock;
            std::condition_variable opened;
            bool open = false;
            // The release thread is busy while a list waits behind it.
            ReleaseElsewhere::run([&] {
                std::unique_lock<std::mutex> hold(lock);
                opened.wait(hold, [&] { return open; });
            });
            ReleaseElsewhere::list(QList<Counted>(ReleaseElsewhere::kShortList * 2));
            ReleaseElsewhere::endOfProcess();
            {
                std::lock_guard<std::mutex> hold(lock);
                open = true;
            }
            opened.notify_all();
            ReleaseElsewhere::list(QList<Counted>(ReleaseElsewhere::kShortList * 2));
            ReleaseElsewhere::waitForDone();
            std::lock_guard<std::mutex> hold(destructions.lock);
            std::_Exit(destructions.count == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
