#include "platform/InParts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace vt;

// Every index is worked on exactly once, in no more parts than the range holds
// whole parts of the size asked for.
TEST(InPartsTest, EveryIndexOnceInPartsOfTheSizeAskedFor)
{
    struct Case {
        qsizetype count;
        qsizetype perThread;
    };
    const Case cases[] = { { 0, 16 }, { 1, 16 }, { 15, 16 }, { 16, 16 }, { 33, 16 }, { 100000, 2048 },
        { 1000, 1 }, { 7, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " by " << c.perThread);
        std::vector<std::atomic<int>> visits(std::size_t(c.count));
        std::mutex lock;
        std::vector<std::pair<qsizetype, qsizetype>> parts;
        std::set<std::thread::id> threads;
        inParts(c.count, c.perThread, [&](qsizetype from, qsizetype to) {
            for (qsizetype i = from; i < to; ++i)
                ++visits[std::size_t(i)];
            std::lock_guard guard(lock);
            parts.emplace_back(from, to);
            threads.insert(std::this_thread::get_id());
        });
        for (qsizetype i = 0; i < c.count; ++i)
            ASSERT_EQ(visits[std::size_t(i)], 1) << "index " << i;
        ASSERT_FALSE(parts.empty());
        EXPECT_LE(
            qsizetype(parts.size()), std::max<qsizetype>(1, c.count / std::max<qsizetype>(c.perThread, 1)));
        EXPECT_LE(threads.size(), std::max<std::size_t>(1, std::thread::hardware_concurrency()));
    }
}

// A range too small to share is worked on by the caller alone.
TEST(InPartsTest, ASmallRangeStaysOnTheCallingThread)
{
    const std::thread::id caller = std::this_thread::get_id();
    int calls = 0;
    inParts(100, 4096, [&](qsizetype from, qsizetype to) {
        ++calls;
        EXPECT_EQ(std::this_thread::get_id(), caller);
        EXPECT_EQ(from, 0);
        EXPECT_EQ(to, 100);
    });
    EXPECT_EQ(calls, 1);
}
