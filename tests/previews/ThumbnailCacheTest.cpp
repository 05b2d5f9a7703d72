/*
 * Checks ThumbnailCache's bookkeeping with tiny pictures whose costs are passed in by hand, so the
 * totals can be followed on paper. Keys join a file's address and a number with a hash sign, and a
 * lookup counts as a use, so it changes which entry goes next.
 */
#include "previews/ThumbnailCache.h"

#include "library/ThumbnailStore.h"
#include "previews/PictureEncoding.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

QImage filled(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::blue);
    return image;
}

TEST(ThumbnailCacheTest, CostIsFourBytesAPixelAndAtLeastOne)
{
    EXPECT_EQ(PictureEncoding::cacheCost(QImage(100, 50, QImage::Format_RGB32)), 20000);
    EXPECT_EQ(PictureEncoding::cacheCost(QImage()), 1);
}

TEST(ThumbnailCacheTest, LeastRecentlyUsedGoesFirstPastTheLimits)
{
    ThumbnailCache cache(1000, 3);
    cache.insert("a#64", filled(2), 300);
    cache.insert("b#64", filled(2), 300);
    cache.insert("c#64", filled(2), 300);
    ASSERT_TRUE(cache.object("a#64")); // a is now the most recent
    cache.insert("d#64", filled(2), 300); // over both limits: b goes
    EXPECT_FALSE(cache.object("b#64"));
    EXPECT_TRUE(cache.object("a#64"));
    EXPECT_TRUE(cache.object("c#64"));
    EXPECT_TRUE(cache.object("d#64"));
    EXPECT_EQ(cache.totalCost(), 900);
    // The lookups above left a oldest, then c, then d. Adding 700 to 900 makes 1600; dropping a
    // leaves 1300 and dropping c leaves exactly 1000, which the limit still allows.
    cache.insert("e#64", filled(2), 700); // cost alone pushes out the two oldest
    EXPECT_EQ(cache.count(), 2);
    EXPECT_LE(cache.totalCost(), 1000);
}

TEST(ThumbnailCacheTest, TakingAFileLeavesOtherFilesWithTheSamePrefix)
{
    ThumbnailCache cache;
    cache.insert("file:///p/a.jpg#64", filled(2), 16);
    cache.insert("file:///p/a.jpg#128", filled(3), 36);
    // Shares all of the first file's name as a prefix, so a match that did not stop at the hash
    // sign would take it too.
    cache.insert("file:///p/a.jpg2#64", filled(2), 16);
    const auto taken = cache.take("file:///p/a.jpg");
    EXPECT_EQ(taken.size(), 2);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_TRUE(cache.object("file:///p/a.jpg2#64"));
    EXPECT_EQ(cache.totalCost(), 16);
}

TEST(ThumbnailCacheTest, StandInsAreKeptApart)
{
    ThumbnailCache cache;
    cache.setStandIn("k#64", filled(4));
    EXPECT_FALSE(cache.object("k#64"));
    ASSERT_TRUE(cache.standIn("k#64"));
    cache.removeStandIn("k#64");
    EXPECT_FALSE(cache.standIn("k#64"));
}

} // namespace
} // namespace vt
