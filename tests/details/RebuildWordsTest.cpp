/*
 * Pins the exact wording of three failure texts, so that changing even one character in one of
 * them makes this test fail.
 */
#include "details/RebuildWords.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(RebuildWordsTest, FailureMessagesAreTheTextsCallersMatch)
{
    EXPECT_EQ(RebuildWords::couldNotRead(), QStringLiteral("File missing or unreadable at its known path"));
    EXPECT_EQ(RebuildWords::changedDuringRebuild(), QStringLiteral("changed-during-rebuild"));
    EXPECT_EQ(RebuildWords::beingWritten(),
        QStringLiteral("it is being written right now; try again when that has finished"));
}

} // namespace
} // namespace vt
