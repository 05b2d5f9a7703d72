/*
 * Draws 600 ids from one batch, checks that each is a random UUID of the DCE variant and that none
 * repeats, then that a second batch's first id is not among them.
 */
#include "platform/UuidBatch.h"

#include <QSet>

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(UuidBatchTest, GivesRandomUuidsAsTheSystemMakesThemBeyondOneRead)
{
    UuidBatch batch;
    QSet<QUuid> seen;
    for (int i = 0; i < 600; ++i) {
        const QUuid id = batch.next();
        EXPECT_EQ(id.version(), QUuid::Random) << i;
        EXPECT_EQ(id.variant(), QUuid::DCE) << i;
        EXPECT_FALSE(id.isNull());
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 600);
    // Two batches draw apart.
    UuidBatch other;
    EXPECT_FALSE(seen.contains(other.next()));
}

} // namespace
} // namespace vt
