#include "platform/BackgroundWatch.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

struct Watch : ::testing::Test {
    double now = 100;
    int left = 0;
    int back = 0;
    BackgroundWatch watch { [this] { ++left; }, nullptr, false, [this] { return now; } };

    void SetUp() override
    {
        watch.cameBack = [this] { ++back; };
    }
};

TEST_F(Watch, StayingOutOfTheActiveStateForTheGraceIsTheBackground)
{
    watch.stateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(watch.waiting());
    now += BackgroundWatch::kGraceSeconds - 0.01;
    watch.check();
    EXPECT_EQ(left, 0);
    now += 0.01;
    watch.check();
    EXPECT_EQ(left, 1);
    EXPECT_TRUE(watch.inBackground());
    // Told once; a later state out of the active one does not tell it again.
    watch.stateChanged(Qt::ApplicationHidden);
    now += 10;
    watch.check();
    EXPECT_EQ(left, 1);
    // Active again, then away again: told again.
    watch.stateChanged(Qt::ApplicationActive);
    EXPECT_EQ(back, 1);
    EXPECT_FALSE(watch.inBackground());
    watch.stateChanged(Qt::ApplicationSuspended);
    now += BackgroundWatch::kGraceSeconds;
    watch.check();
    EXPECT_EQ(left, 2);
}

TEST_F(Watch, APassThroughTheInactiveStateIsNot)
{
    // The focus leaves the old window before the newly mapped one gets it.
    watch.stateChanged(Qt::ApplicationInactive);
    now += 0.05;
    watch.stateChanged(Qt::ApplicationActive);
    now += 10;
    watch.check();
    EXPECT_EQ(left, 0);
    EXPECT_EQ(back, 0);
    EXPECT_FALSE(watch.waiting());
    // The grace counts from the first state out of the active one, not from later ones.
    watch.stateChanged(Qt::ApplicationInactive);
    now += 0.6;
    watch.stateChanged(Qt::ApplicationHidden);
    now += BackgroundWatch::kGraceSeconds - 0.6;
    watch.check();
    EXPECT_EQ(left, 1);
}

TEST_F(Watch, AnActiveStateAloneTellsNothing)
{
    watch.stateChanged(Qt::ApplicationActive);
    watch.stateChanged(Qt::ApplicationActive);
    now += 10;
    watch.check();
    EXPECT_EQ(left, 0);
    EXPECT_EQ(back, 0);
}

} // namespace
} // namespace vt
