#include "library/ImageLibrary.h"

#include "previews/PictureShrink.h"
#include "previews/ThumbnailCache.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace vt {
namespace {

// The paths given here are made up; the tests supply the picture data themselves through the cache
// or the store.
ImageAsset itemAt(const QString& path)
{
    return ImageAsset(QUuid::createUuid(), path, ImageAsset::extensionOf(path), std::nullopt, std::nullopt,
        MediaKind::image);
}

// A picture whose left half is red and right half blue, so a turn shows.
QImage halves(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // Overwrites the left half only: at 400 by 300, columns 0 to 199 become red and 200 to 399
    // stay blue.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            image.setPixelColor(x, y, Qt::red);
    return image;
}

// Stand-in removals are held here and run when the test says.
struct HeldRemovals {
    // Entries stay in the list after they have run, so its size counts the removals asked for, not
    // those still to come.
    QList<std::function<void()>> removals;
    std::function<void(int, std::function<void()>)> saved;
    HeldRemovals()
    {
        // The scheduler is shared by all libraries and the replacement below captures this object.
        // The former one is kept so that the destructor can put it back before the list goes away.
        saved = ImageLibrary::scheduleStandInRemoval();
        ImageLibrary::scheduleStandInRemoval() = [this](int ms, std::function<void()> removal) {
            EXPECT_EQ(ms, 30000);
            removals.append(std::move(removal));
        };
    }
    ~HeldRemovals() { ImageLibrary::scheduleStandInRemoval() = saved; }
};

// Builds the key with the library's own function, so the entry is found by the same lookup the
// library makes.
void putCached(const QString& path, int side, const QImage& image)
{
    ThumbnailCache::shared().insert(ImageLibrary::thumbnailCacheKey(path, side), image, 1);
}

// Size times scale picks the side: 100 at 2 is 200 and maps to 256, 900 at 2 is 1800 and is held
// to 1024. If that side is missing, 1024 is tried, and after that the answer is empty.
TEST(LibraryPictureOpsTest, WarmThumbnailLooksUnderTheMappedSideThenTheLargest)
{
    const QString path = QStringLiteral("/warm/a.jpg");
    ImageLibrary::evictThumbnails(path, false);
    // The pictures measure 10, 20 and 5 pixels, unlike the sides they are filed under, so the size
    // of an answer tells which entry it came from.
    QImage at256(10, 10, QImage::Format_RGB32);
    at256.fill(Qt::green);
    QImage at1024(20, 20, QImage::Format_RGB32);
    at1024.fill(Qt::gray);
    QImage at64(5, 5, QImage::Format_RGB32);
    at64.fill(Qt::black);

    EXPECT_FALSE(ImageLibrary::warmThumbnail(path, 100, 2));
    putCached(path, 1024, at1024);
    // Size 100 at scale 2 maps to 256, missing there: the largest side answers.
    ASSERT_TRUE(ImageLibrary::warmThumbnail(path, 100, 2));
    EXPECT_EQ(ImageLibrary::warmThumbnail(path, 100, 2)->size(), QSize(20, 20));
    putCached(path, 256, at256);
    EXPECT_EQ(ImageLibrary::warmThumbnail(path, 100, 2)->size(), QSize(10, 10));
    // Below one pixel maps to 64.
    putCached(path, 64, at64);
    EXPECT_EQ(ImageLibrary::warmThumbnail(path, 0.4, 1)->size(), QSize(5, 5));
    // NaN compares false with every number, so a plain range check would let it through; it has to
    // end at the smallest side as well.
    EXPECT_EQ(ImageLibrary::warmThumbnail(path, std::nan(""), 1)->size(), QSize(5, 5));
    // 900 at scale 2 is capped at 1024.
    EXPECT_EQ(ImageLibrary::warmThumbnail(path, 900, 2)->size(), QSize(20, 20));
    ImageLibrary::evictThumbnails(path, false);
    EXPECT_FALSE(ImageLibrary::warmThumbnail(path, 900, 2));
    // Only 256 left: size 900 never looks at smaller sides.
    putCached(path, 256, at256);
    // The wanted side is already the largest, so the fallback has nothing further to offer and the
    // 256 entry is passed over.
    EXPECT_FALSE(ImageLibrary::warmThumbnail(path, 900, 2));
    ImageLibrary::evictThumbnails(path, false);
}

TEST(LibraryPictureOpsTest, EvictionKeepsStandInsAndCountsThem)
{
    HeldRemovals held;
    const QString path = QStringLiteral("/evict/b.jpg");
    const QString key256 = ImageLibrary::thumbnailCacheKey(path, 256);
    const QString key1024 = ImageLibrary::thumbnailCacheKey(path, 1024);
    ThumbnailCache::shared().removeStandIn(key256);
    ThumbnailCache::shared().removeStandIn(key1024);
    putCached(path, 256, halves(QSize(8, 6)));
    putCached(path, 1024, halves(QSize(16, 12)));

    EXPECT_EQ(ImageLibrary::evictThumbnails(path, true), 2);
    EXPECT_FALSE(ThumbnailCache::shared().object(key256));
    EXPECT_FALSE(ThumbnailCache::shared().object(key1024));
    ASSERT_TRUE(ThumbnailCache::shared().standIn(key256));
    EXPECT_EQ(ThumbnailCache::shared().standIn(key1024)->size(), QSize(16, 12));
    EXPECT_EQ(held.removals.size(), 2);

    // Without stand-ins nothing is kept and earlier stand-ins stay as they were.
    putCached(path, 256, halves(QSize(4, 4)));
    EXPECT_EQ(ImageLibrary::evictThumbnails(path, false), 0);
    EXPECT_FALSE(ThumbnailCache::shared().object(key256));
    EXPECT_EQ(ThumbnailCache::shared().standIn(key256)->size(), QSize(8, 6));
    EXPECT_EQ(held.removals.size(), 2);

    for (const auto& removal : std::as_const(held.removals))
        removal();
    EXPECT_FALSE(ThumbnailCache::shared().standIn(key256));
    EXPECT_FALSE(ThumbnailCache::shared().standIn(key1024));
}

TEST(LibraryPictureOpsTest, AnOlderRemovalLeavesTheNewerStandInAlone)
{
    HeldRemovals held;
    const QString path = QStringLiteral("/evict/c.jpg");
    const QString key = ImageLibrary::thumbnailCacheKey(path, 128);
    putCached(path, 128, halves(QSize(8, 8)));
    ASSERT_EQ(ImageLibrary::evictThumbnails(path, true), 1);
    putCached(path, 128, halves(QSize(6, 6)));
    ASSERT_EQ(ImageLibrary::evictThumbnails(path, true), 1);
    // Both entries are needed for the at(0) and at(1) calls below.
    ASSERT_EQ(held.removals.size(), 2);

    held.removals.at(0)();
    ASSERT_TRUE(ThumbnailCache::shared().standIn(key));
    EXPECT_EQ(ThumbnailCache::shared().standIn(key)->size(), QSize(6, 6));
    held.removals.at(1)();
    EXPECT_FALSE(ThumbnailCache::shared().standIn(key));
}

// Turns count modulo 4, so 4, -4 and 8 are the same as 0 and must not cost a new encoding or lose
// the provisional mark.
TEST(LibraryPictureOpsTest, NoTurnOrFullTurnsChangeNothing)
{
    ImageLibrary library;
    const ImageAsset item = itemAt(QStringLiteral("/turn/none.jpg"));
    library.assets.set({ item });
    // These bytes are no picture. Had they been decoded and encoded again, they could not come
    // back unchanged.
    library.thumbnailStore.put(QByteArray("stored"), QStringLiteral("jpg"), item.id(), true);
    putCached(item.path(), 256, halves(QSize(256, 192)));
    for (int turns : { 0, 4, -4, 8 }) {
        library.rotateCachedThumbnails(item.id(), item.path(), turns);
        EXPECT_EQ(ThumbnailCache::shared().object(ImageLibrary::thumbnailCacheKey(item.path(), 256))->size(),
            QSize(256, 192))
            << turns;
        EXPECT_EQ(library.thumbnailStore.cachedData(item.id()), QByteArray("stored")) << turns;
        EXPECT_TRUE(library.thumbnailStore.provisionalIDs.contains(item.id()));
    }
    EXPECT_EQ(library.cacheRevision, 0u);
    ImageLibrary::evictThumbnails(item.path(), false);
}

TEST(LibraryPictureOpsTest, ATurnBackSwapsTheSizeAndKeepsTheProvisionalMark)
{
    ImageLibrary library;
    const ImageAsset item = itemAt(QStringLiteral("/turn/back.jpg"));
    library.assets.set({ item });
    // A real encoded picture is needed here, because the worker has to decode it before turning
    // it.
    const auto encoded = ThumbnailStore::encode(halves(QSize(400, 300)));
    ASSERT_TRUE(encoded.has_value());
    library.thumbnailStore.put(encoded->data, encoded->ext, item.id(), true);
    QImage cached = halves(QSize(256, 192));
    // A turned image is a new one, so the pixel ratio has to be carried over; 2 differs from the
    // default of 1 and would show a loss.
    cached.setDevicePixelRatio(2);
    putCached(item.path(), 256, cached);
    int sharpenAsks = 0;
    ImageLibrary::hooks().sharpenPreviews = [&sharpenAsks](ImageLibrary&) { ++sharpenAsks; };

    // One turn back equals three clockwise: -1 modulo 4 is 3. The 256 by 192 picture becomes 192
    // by 256, with the colours meeting at row 128.
    library.rotateCachedThumbnails(item.id(), item.path(), -1);

    // The cached picture is turned at once, as by three clockwise quarter turns:
    // the red left half ends at the bottom.
    const auto turned = ThumbnailCache::shared().object(ImageLibrary::thumbnailCacheKey(item.path(), 256));
    ASSERT_TRUE(turned.has_value());
    EXPECT_EQ(turned->size(), QSize(192, 256));
    EXPECT_EQ(turned->devicePixelRatio(), 2);
    EXPECT_EQ(turned->pixelColor(96, 250), QColor(Qt::red));
    EXPECT_EQ(turned->pixelColor(96, 5), QColor(Qt::blue));
    // The stored picture is gone until its turned copy is back.
    EXPECT_FALSE(library.thumbnailStore.hasCached(item.id()));
    // The mark leaves together with the stored picture and has to be set again when the turned
    // copy is stored, as checked further down.
    EXPECT_FALSE(library.thumbnailStore.provisionalIDs.contains(item.id()));

    ASSERT_TRUE(test::waitUntil([&] { return library.cacheRevision == 1; }));
    const auto stored = library.thumbnailStore.cachedData(item.id());
    ASSERT_TRUE(stored.has_value());
    const auto picture = PictureShrink::decode(*stored, 4096);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->size(), QSize(300, 400));
    // Compared loosely, since encoding need not keep the exact colour. Row 390 of 400 lies well
    // inside the red half and row 10 inside the blue one.
    EXPECT_GT(picture->pixelColor(150, 390).red(), 200);
    EXPECT_GT(picture->pixelColor(150, 10).blue(), 200);
    EXPECT_TRUE(library.thumbnailStore.provisionalIDs.contains(item.id()));
    // Still provisional: sharpening is asked for.
    EXPECT_EQ(sharpenAsks, 1);
    // The hook holds a reference to the local counter and is shared by all libraries, so it is
    // cleared before the counter goes.
    ImageLibrary::hooks().sharpenPreviews = nullptr;
    ImageLibrary::evictThumbnails(item.path(), false);
    // Lets the workers finish while the library still exists.
    QThreadPool::globalInstance()->waitForDone();
}

TEST(LibraryPictureOpsTest, APictureStoredMeanwhileWinsOverTheTurnedOne)
{
    ImageLibrary library;
    const ImageAsset item = itemAt(QStringLiteral("/turn/meanwhile.jpg"));
    const ImageAsset other = itemAt(QStringLiteral("/turn/other.jpg"));
    library.assets.set({ item, other });
    const auto encoded = ThumbnailStore::encode(halves(QSize(400, 300)));
    ASSERT_TRUE(encoded.has_value());
    library.thumbnailStore.put(encoded->data, encoded->ext, item.id(), false);
    library.thumbnailStore.put(encoded->data, encoded->ext, other.id(), false);

    library.rotateCachedThumbnails(item.id(), item.path(), 1);
    // Stored after the turn was asked for and before its result is handled. The late result must
    // see that the place is taken and give way.
    library.thumbnailStore.put(QByteArray("newer"), QStringLiteral("jpg"), item.id(), false);
    library.rotateCachedThumbnails(other.id(), other.path(), 1);
    // Both workers have posted their results; the other item's arriving shows
    // the first one's was handled too.
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(test::waitUntil([&] { return library.thumbnailStore.hasCached(other.id()); }));
    // The turned copy would be a real picture, so these bytes can only be the ones put in
    // meanwhile.
    EXPECT_EQ(library.thumbnailStore.cachedData(item.id()), QByteArray("newer"));
}

} // namespace
} // namespace vt
