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

namespace {

// Counts the ways it is made.
struct Counted {
    static inline std::atomic<int> defaults = 0;
    static inline std::atomic<int> copies = 0;
    Counted() { ++defaults; }
    explicit Counted(qsizetype value, std::thread::id by)
        : value(value)
        , by(by)
    {
    }
    Counted(const Counted& other)
        : value(other.value)
        , by(other.by)
    {
        ++copies;
    }
    Counted& operator=(const Counted& other)
    {
        value = other.value;
        by = other.by;
        ++copies;
        return *this;
    }
    qsizetype value = -1;
    std::thread::id by;
};
} // namespace

// A list made in parts: each element made once, in place, by the thread of its
// part, never made first as a default and then assigned over, and never copied.
TEST(InPartsTest, AListMadeInPartsMakesEachElementOnceInPlace)
{
    for (const qsizetype count : { qsizetype(0), qsizetype(5), qsizetype(50001) }) {
        SCOPED_TRACE(count);
        Counted::defaults = 0;
        Counted::copies = 0;
        const QList<Counted> list = listInParts<Counted>(
            count, 4096, [](qsizetype i) { return Counted(i * 3, std::this_thread::get_id()); });
        ASSERT_EQ(list.size(), count);
        std::set<std::thread::id> threads;
        for (qsizetype i = 0; i < count; ++i) {
            ASSERT_EQ(list[i].value, i * 3) << "index " << i;
            threads.insert(list[i].by);
        }
        EXPECT_EQ(Counted::defaults, 0);
        EXPECT_EQ(Counted::copies, 0);
        if (count > 2 * 4096 && std::thread::hardware_concurrency() > 1) {
            EXPECT_GT(threads.size(), 1u);
        }
    }
}
