/*
 * A hold runs a waiter at once while nothing is held, and otherwise queues it until the release,
 * which resumes the queue in order and only once.
 */
#include "adding/AddHold.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(AddHoldTest, AHeldAddResumesItsWaitersInOrderWhenReleased)
{
    AddHold addHold;
    QStringList steps;
    addHold.waitWhilePaused([&] { steps << "at once"; });
    EXPECT_EQ(steps, QStringList { "at once" });

    addHold.hold(true);
    addHold.waitWhilePaused([&] { steps << "first"; });
    addHold.waitWhilePaused([&] { steps << "second"; });
    // Still one entry: both waiters are parked.
    EXPECT_EQ(steps.size(), 1);
    addHold.hold(false);
    EXPECT_EQ(steps, (QStringList { "at once", "first", "second" }));
    // Releasing again resumes nothing twice.
    addHold.hold(false);
    EXPECT_EQ(steps.size(), 3);
}

} // namespace
} // namespace vt
