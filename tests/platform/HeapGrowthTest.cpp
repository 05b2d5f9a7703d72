/*
 * Fills the heap from eight threads, frees nearly all of it while two nested
 * HeapGrowth::LargeSteps are alive, and checks resident memory twice: still high after the inner
 * one ends, low again after the outer one ends. Each of these readings comes after releasesDone,
 * so that a release already under way is counted.
 */
#include "platform/HeapGrowth.h"

#include "platform/ReleaseElsewhere.h"

#include "support/ResidentMemory.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace vt;

using test::kOwnAllocator;
using test::releasesDone;
using test::residentMB;

namespace {

// Small blocks made and let go of on several threads, as an opening does, with
// one block in 512 kept so that no heap can shrink from its top alone.
std::vector<std::vector<void*>> makeAndLetGo(int threads, qint64 megabytesEach)
{
    // Sized before any thread starts, so each worker appends only to its own element and needs no
    // lock.
    std::vector<std::vector<void*>> kept(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&kept, t, megabytesEach] {
            // At 64 bytes counted per block, 40 MB makes 655360 blocks a thread.
            const std::size_t blocks = std::size_t(megabytesEach) * 1024 * 1024 / 64;
            std::vector<void*> all(blocks);
            for (void*& block : all) {
                block = std::malloc(48);
                // Writing to the block makes its page resident, so that residentMB counts it.
                static_cast<char*>(block)[0] = 1;
            }
            for (std::size_t i = 0; i < blocks; ++i) {
                if (i % 512 == 0)
                    kept[std::size_t(t)].push_back(all[i]);
                else
                    std::free(all[i]);
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    return kept;
}

} // namespace

TEST(HeapGrowthTest, WhatTheHeapHoldsFreeGoesBackWhenTheLastLargeStepsEnd)
{
    if (kOwnAllocator)
        GTEST_SKIP() << "the sanitizer's allocator stands in for the system's";
    const qint64 start = residentMB();
    std::vector<std::vector<void*>> kept;
    {
        const HeapGrowth::LargeSteps outer;
        {
            const HeapGrowth::LargeSteps inner;
            kept = makeAndLetGo(8, 40);
        }
        // Another holder still opens: nothing goes back yet.
        releasesDone();
        ASSERT_GT(residentMB() - start, 200) << "the blocks let go of were given back without being asked";
    }
    releasesDone();
    // Each thread keeps 1280 blocks; even if each held a 4 KB page of its own, that is about 40
    // MB.
    EXPECT_LT(residentMB() - start, 100);
    for (const std::vector<void*>& blocks : kept)
        for (void* block : blocks)
            std::free(block);
}
