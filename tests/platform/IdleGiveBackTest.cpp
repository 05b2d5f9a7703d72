#include "platform/IdleGiveBack.h"

#include "platform/ReleaseElsewhere.h"
#include "support/ResidentMemory.h"
#include "support/TestSupport.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

using namespace vt;

using test::kOwnAllocator;
using test::releasesDone;
using test::residentMB;

TEST(IdleGiveBackTest, GivesBackOnceAtTheFirstLookThatFindsTheWorkOver)
{
    bool idle = false;
    int givenBack = 0;
    IdleGiveBack giveBack({ [&] { return idle; }, [&] { ++givenBack; } });

    // Not armed: nothing, idle or not.
    idle = true;
    EXPECT_FALSE(giveBack.look());
    EXPECT_EQ(givenBack, 0);

    struct Look {
        bool idle;
        bool gives;
        int total;
        bool armedAfter;
    };
    giveBack.arm();
    giveBack.arm(); // a second arm while looking changes nothing
    const Look looks[] = {
        { false, false, 0, true }, // work still running: keeps looking
        { false, false, 0, true }, { true, true, 1, false }, // over: gives back
        { true, false, 1, false }, // and only once
    };
    for (const Look& look : looks) {
        idle = look.idle;
        EXPECT_EQ(giveBack.look(), look.gives);
        EXPECT_EQ(givenBack, look.total);
        EXPECT_EQ(giveBack.armed(), look.armedAfter);
    }

    // Armed again (a later opening): once more.
    giveBack.arm();
    EXPECT_TRUE(giveBack.look());
    EXPECT_EQ(givenBack, 2);
}

TEST(IdleGiveBackTest, LooksByItselfOnceArmed)
{
    // Busy at the first two looks, over at the third.
    int looks = 0;
    int givenBack = 0;
    IdleGiveBack giveBack({ [&] { return ++looks >= 3; }, [&] { ++givenBack; } });
    giveBack.arm();
    ASSERT_TRUE(test::waitUntil([&] { return givenBack == 1; }));
    EXPECT_EQ(looks, 3);
    EXPECT_FALSE(giveBack.armed());
}

// Work that follows an opening on a pool of threads makes and lets go of many
// small blocks, one in 512 kept so that no heap can shrink from its top alone.
// What it let go of goes back only when the give-back waits for it to end.
TEST(IdleGiveBackTest, WhatTheWorkLetGoOfGoesBackOnceItHasEnded)
{
    if (kOwnAllocator)
        GTEST_SKIP() << "the sanitizer's allocator stands in for the system's";
    constexpr int kThreads = 8;
    constexpr std::size_t kBlocks = std::size_t(40) * 1024 * 1024 / 64;
    QThreadPool pool;
    pool.setMaxThreadCount(kThreads);
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
    std::vector<std::vector<void*>> kept(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        pool.start([&, t] {
            {
                std::unique_lock hold(lock);
                opened.wait(hold, [&] { return open; });
            }
            std::vector<void*> all(kBlocks);
            for (void*& block : all) {
                block = std::malloc(48);
                static_cast<char*>(block)[0] = 1;
            }
            for (std::size_t i = 0; i < kBlocks; ++i) {
                if (i % 512 == 0)
                    kept[std::size_t(t)].push_back(all[i]);
                else
                    std::free(all[i]);
            }
        });
    }
    // Every thread holds its task before the first look.
    ASSERT_TRUE(test::waitUntil([&] { return pool.activeThreadCount() == kThreads; }));
    const qint64 start = residentMB();
    IdleGiveBack giveBack({ [&] { return pool.activeThreadCount() == 0; }, {} });
    giveBack.arm();
    EXPECT_FALSE(giveBack.look());

    {
        const std::lock_guard hold(lock);
        open = true;
    }
    opened.notify_all();
    pool.waitForDone();
    releasesDone();
    ASSERT_GT(residentMB() - start, 200) << "the blocks let go of were given back without being asked";

    EXPECT_TRUE(giveBack.look());
    releasesDone();
    EXPECT_LT(residentMB() - start, 100);
    for (const std::vector<void*>& blocks : kept)
        for (void* block : blocks)
            std::free(block);
}
