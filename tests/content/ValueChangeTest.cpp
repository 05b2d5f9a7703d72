/*
 * Checks that ValueChange reports only real changes, and reports them to the handler set last.
 */
#include "content/ValueChange.h"

#include <QList>
#include <QPair>

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(ValueChangeTest, HandsOldAndNewAfterEachChangeButNotTheFirstValue)
{
    QList<QPair<int, int>> calls;
    ValueChange<int> watch([&](const int& old, const int& now) { calls.append({ old, now }); });
    // The first offer only sets the value to compare with, so 1, 1, 2, 3 makes two calls.
    EXPECT_FALSE(watch.offer(1));
    EXPECT_FALSE(watch.offer(1));
    EXPECT_TRUE(watch.offer(2));
    EXPECT_TRUE(watch.offer(3));
    EXPECT_EQ(calls, (QList<QPair<int, int>> { { 1, 2 }, { 2, 3 } }));
}

TEST(ValueChangeTest, TheNewestHandlerIsCalled)
{
    QList<int> first;
    QList<int> second;
    ValueChange<int> watch([&](const int&, const int& now) { first << now; });
    // Without this first value the 5 below would be the first, and no handler would run.
    watch.offer(1);
    watch.setHandler([&](const int&, const int& now) { second << now; });
    watch.offer(5);
    EXPECT_TRUE(first.isEmpty());
    EXPECT_EQ(second, QList<int> { 5 });
}

} // namespace
} // namespace vt
