#include "platform/HeapGrowth.h"

#include "platform/ReleaseElsewhere.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace vt;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif
#else
constexpr bool kOwnAllocator = false;
#endif

qint64 residentMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6)) / 1024;
    return -1;
}

// Waits until what was handed to the releasing thread so far has run.
void releasesDone()
{
    std::mutex lock;
    std::condition_variable ran;
    bool done = false;
    ReleaseElsewhere::run([&] {
        const std::lock_guard hold(lock);
        done = true;
        ran.notify_all();
    });
    std::unique_lock hold(lock);
    ran.wait(hold, [&] { return done; });
}

// Small blocks made and let go of on several threads, as an opening does, with
// one block in 512 kept so that no heap can shrink from its top alone.
std::vector<std::vector<void*>> makeAndLetGo(int threads, qint64 megabytesEach)
{
    std::vector<std::vector<void*>> kept(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&kept, t, megabytesEach] {
            const std::size_t blocks = std::size_t(megabytesEach) * 1024 * 1024 / 64;
            std::vector<void*> all(blocks);
            for (void*& block : all) {
                block = std::malloc(48);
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
    EXPECT_LT(residentMB() - start, 100);
    for (const std::vector<void*>& blocks : kept)
        for (void* block : blocks)
            std::free(block);
}
