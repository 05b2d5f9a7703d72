/*
 * Checks how thumbnails are looked up, made, turned and dropped, with a real ImageLibrary and the
 * shared ThumbnailCache. Two layers are involved: the cache holds decoded images under a key of
 * file URL and size bucket, while the library's thumbnailStore holds encoded pictures by item id.
 * Reading, decoding and turning of stored pictures happens on worker threads, and the results come
 * back through the main loop, so a test can act between a request and its result and then collect
 * it with test::waitUntil. The cache outlives a single test, so each test works on paths of its
 * own and evicts what it put there.
 */
#include "previews/CatalogPictures.h"

#include "library/FakePictures.h"
#include "library/ImageLibrary.h"
#include "library/LibraryRemoval.h"
#include "platform/WorkPool.h"
#include "previews/PictureEncoding.h"
#include "previews/PictureShrink.h"
#include "previews/ThumbnailCache.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QThread>
#include <QThreadPool>

#include <atomic>

#include <gtest/gtest.h>

namespace vt {
namespace {

// No file has to exist at the path. Each call draws a new random id, so two items never share an
// entry in the thumbnail store, even if their paths were the same.
ImageAsset itemAt(const QString& path)
{
    return ImageAsset(QUuid::createUuid(), path, ImageAsset::extensionOf(path), std::nullopt, std::nullopt,
        MediaKind::image);
}

// A picture whose left half is red and right half blue, so a turn shows.
QImage halves(QSize size)
{
    // For an even width the split is exact: at 8 pixels, columns 0 to 3 are red and 4 to 7 stay
    // blue.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            image.setPixelColor(x, y, Qt::red);
    return image;
}

// Stand-in removals of the pictures are held here and run when the test says.
struct HeldRemovals {
    QList<std::function<void()>> removals;
    explicit HeldRemovals(CatalogPictures& pictures)
    {
        pictures.seams.scheduleStandInRemoval = [this](int ms, std::function<void()> removal) {
            EXPECT_EQ(ms, 30000);
            removals.append(std::move(removal));
        };
    }
};

// The side only goes into the key and need not match the image. The tests use this to give each
// entry a size of its own, by which they can tell which key answered.
void putCached(const QString& path, int side, const QImage& image)
{
    ThumbnailCache::shared().insert(CatalogPictures::thumbnailCacheKey(path, side), image, 1);
}

TEST(CatalogPicturesTest, WarmThumbnailLooksUnderTheMappedSideThenTheLargest)
{
    ImageLibrary library;
    CatalogPictures pictures(library);
    const QString path = QStringLiteral("/warm/a.jpg");
    // The cache is shared by the whole process, so an entry left under this path would make the
    // first lookup below succeed.
    pictures.evictThumbnails(path, false);
    QImage at256(10, 10, QImage::Format_RGB32);
    at256.fill(Qt::green);
    QImage at1024(20, 20, QImage::Format_RGB32);
    at1024.fill(Qt::gray);
    QImage at64(5, 5, QImage::Format_RGB32);
    at64.fill(Qt::black);

    // 100 points at scale 2 are 200 pixels, which round up to the 256 bucket. Neither that nor
    // 1024 is filled yet, so there is nothing to show.
    EXPECT_FALSE(CatalogPictures::warmThumbnail(path, 100, 2));
    putCached(path, 1024, at1024);
    // Size 100 at scale 2 maps to 256, missing there: the largest side answers.
    ASSERT_TRUE(CatalogPictures::warmThumbnail(path, 100, 2));
    EXPECT_EQ(CatalogPictures::warmThumbnail(path, 100, 2)->size(), QSize(20, 20));
    putCached(path, 256, at256);
    // With both sides present the mapped one wins over the largest: 10 pixels wide marks the entry
    // of 256, 20 the one of 1024.
    EXPECT_EQ(CatalogPictures::warmThumbnail(path, 100, 2)->size(), QSize(10, 10));
    // Below one pixel maps to 64.
    putCached(path, 64, at64);
    EXPECT_EQ(CatalogPictures::warmThumbnail(path, 0.4, 1)->size(), QSize(5, 5));
    // NaN fails every ordinary comparison, so it has to be mapped on purpose. It ends at the
    // smallest bucket, like a size below one pixel.
    EXPECT_EQ(CatalogPictures::warmThumbnail(path, std::nan(""), 1)->size(), QSize(5, 5));
    // 900 at scale 2 is capped at 1024.
    EXPECT_EQ(CatalogPictures::warmThumbnail(path, 900, 2)->size(), QSize(20, 20));
    pictures.evictThumbnails(path, false);
    // One eviction drops the path's entries at all the sides filled above, not just at one.
    EXPECT_FALSE(CatalogPictures::warmThumbnail(path, 900, 2));
    // Only 256 left: size 900 never looks at smaller sides.
    putCached(path, 256, at256);
    EXPECT_FALSE(CatalogPictures::warmThumbnail(path, 900, 2));
    pictures.evictThumbnails(path, false);
}

TEST(CatalogPicturesTest, EvictionKeepsStandInsAndCountsThem)
{
    ImageLibrary library;
    CatalogPictures pictures(library);
    HeldRemovals held(pictures);
    const QString path = QStringLiteral("/evict/b.jpg");
    const QString key256 = CatalogPictures::thumbnailCacheKey(path, 256);
    const QString key1024 = CatalogPictures::thumbnailCacheKey(path, 1024);
    ThumbnailCache::shared().removeStandIn(key256);
    ThumbnailCache::shared().removeStandIn(key1024);
    putCached(path, 256, halves(QSize(8, 6)));
    putCached(path, 1024, halves(QSize(16, 12)));

    EXPECT_EQ(pictures.evictThumbnails(path, true), 2);
    EXPECT_FALSE(ThumbnailCache::shared().object(key256));
    EXPECT_FALSE(ThumbnailCache::shared().object(key1024));
    ASSERT_TRUE(ThumbnailCache::shared().standIn(key256));
    EXPECT_EQ(ThumbnailCache::shared().standIn(key1024)->size(), QSize(16, 12));
    EXPECT_EQ(held.removals.size(), 2);

    // Without stand-ins nothing is kept and earlier stand-ins stay as they were.
    putCached(path, 256, halves(QSize(4, 4)));
    EXPECT_EQ(pictures.evictThumbnails(path, false), 0);
    EXPECT_FALSE(ThumbnailCache::shared().object(key256));
    // Still the 8 by 6 picture of the first eviction, not the 4 by 4 one just dropped.
    EXPECT_EQ(ThumbnailCache::shared().standIn(key256)->size(), QSize(8, 6));
    EXPECT_EQ(held.removals.size(), 2);

    // Running the held callbacks takes the place of waiting out their delay.
    for (const auto& removal : std::as_const(held.removals))
        removal();
    EXPECT_FALSE(ThumbnailCache::shared().standIn(key256));
    EXPECT_FALSE(ThumbnailCache::shared().standIn(key1024));
}

TEST(CatalogPicturesTest, AnOlderRemovalLeavesTheNewerStandInAlone)
{
    ImageLibrary library;
    CatalogPictures pictures(library);
    HeldRemovals held(pictures);
    const QString path = QStringLiteral("/evict/c.jpg");
    const QString key = CatalogPictures::thumbnailCacheKey(path, 128);
    putCached(path, 128, halves(QSize(8, 8)));
    ASSERT_EQ(pictures.evictThumbnails(path, true), 1);
    putCached(path, 128, halves(QSize(6, 6)));
    ASSERT_EQ(pictures.evictThumbnails(path, true), 1);
    ASSERT_EQ(held.removals.size(), 2);

    held.removals.at(0)();
    ASSERT_TRUE(ThumbnailCache::shared().standIn(key));
    EXPECT_EQ(ThumbnailCache::shared().standIn(key)->size(), QSize(6, 6));
    held.removals.at(1)();
    EXPECT_FALSE(ThumbnailCache::shared().standIn(key));
}

TEST(CatalogPicturesTest, NoTurnOrFullTurnsChangeNothing)
{
    ImageLibrary library;
    CatalogPictures pictures(library);
    const ImageAsset item = itemAt(QStringLiteral("/turn/none.jpg"));
    library.assets.set({ item });
    // These bytes are no picture and could not survive being decoded and encoded again, so finding
    // them unchanged shows that the store was not touched. The last argument marks the entry as
    // provisional.
    library.thumbnailStore.put(QByteArray("stored"), QStringLiteral("jpg"), item.id(), true);
    putCached(item.path(), 256, halves(QSize(256, 192)));
    // Turns count modulo four, for negative numbers as well: -4 is as much a standstill as 4 or 8.
    for (int turns : { 0, 4, -4, 8 }) {
        pictures.rotateCachedThumbnails(item.id(), item.path(), turns);
        EXPECT_EQ(
            ThumbnailCache::shared().object(CatalogPictures::thumbnailCacheKey(item.path(), 256))->size(),
            QSize(256, 192))
            << turns;
        EXPECT_EQ(library.thumbnailStore.cachedData(item.id()), QByteArray("stored")) << turns;
        EXPECT_TRUE(library.thumbnailStore.provisionalIDs.contains(item.id()));
    }
    // The revision goes up when a turned picture is back in the store, so after turns that change
    // nothing it must still be 0.
    EXPECT_EQ(library.cacheRevision, 0u);
    pictures.evictThumbnails(item.path(), false);
}

TEST(CatalogPicturesTest, ATurnBackSwapsTheSizeAndKeepsTheProvisionalMark)
{
    ImageLibrary library;
    CatalogPictures pictures(library);
    const ImageAsset item = itemAt(QStringLiteral("/turn/back.jpg"));
    library.assets.set({ item });
    const auto encoded = PictureEncoding::encode(halves(QSize(400, 300)));
    ASSERT_TRUE(encoded.has_value());
    library.thumbnailStore.put(encoded->data, encoded->ext, item.id(), true);
    QImage cached = halves(QSize(256, 192));
    // A ratio other than 1 shows whether the turn carries it over. If it were lost, the picture
    // would be drawn at twice its size.
    cached.setDevicePixelRatio(2);
    putCached(item.path(), 256, cached);
    int sharpenAsks = 0;
    // The library's sharpening is counted, not run.
    test::FakePictures asks;
    asks.onSharpen = [&sharpenAsks] { ++sharpenAsks; };
    // Set before the turn, because the request to sharpen comes when the turned picture is stored.
    library.setPictures(&asks);

    // One turn counterclockwise equals three clockwise, since -1 modulo 4 is 3.
    pictures.rotateCachedThumbnails(item.id(), item.path(), -1);

    // The cached picture is turned at once, as by three clockwise quarter turns:
    // the red left half ends at the bottom.
    const auto turned = ThumbnailCache::shared().object(CatalogPictures::thumbnailCacheKey(item.path(), 256));
    ASSERT_TRUE(turned.has_value());
    EXPECT_EQ(turned->size(), QSize(192, 256));
    EXPECT_EQ(turned->devicePixelRatio(), 2);
    // The turned picture is 256 rows high with the border at row 128, so row 250 lies well inside
    // the red half and row 5 well inside the blue one.
    EXPECT_EQ(turned->pixelColor(96, 250), QColor(Qt::red));
    EXPECT_EQ(turned->pixelColor(96, 5), QColor(Qt::blue));
    // The stored picture is gone until its turned copy is back.
    EXPECT_FALSE(library.thumbnailStore.hasCached(item.id()));
    // The provisional mark leaves together with the picture. The turn has to remember it and set
    // it again when the turned copy is stored.
    EXPECT_FALSE(library.thumbnailStore.provisionalIDs.contains(item.id()));

    // The turned copy is stored from the main loop, which this wait keeps running. The first
    // change of the revision tells that it has arrived.
    ASSERT_TRUE(test::waitUntil([&] { return library.cacheRevision == 1; }));
    const auto stored = library.thumbnailStore.cachedData(item.id());
    ASSERT_TRUE(stored.has_value());
    const auto picture = PictureShrink::decode(*stored, 4096);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->size(), QSize(300, 400));
    // Encoding shifts colours a little, so the test asks for a strong red near the bottom and a
    // strong blue near the top instead of exact values.
    EXPECT_GT(picture->pixelColor(150, 390).red(), 200);
    EXPECT_GT(picture->pixelColor(150, 10).blue(), 200);
    EXPECT_TRUE(library.thumbnailStore.provisionalIDs.contains(item.id()));
    // Still provisional: sharpening is asked for.
    EXPECT_EQ(sharpenAsks, 1);
    // The fake is declared after the library and so is destroyed before it. Taking it out here
    // keeps the library from holding a pointer to a dead object.
    library.setPictures(nullptr);
    pictures.evictThumbnails(item.path(), false);
    // Leaves no task of this test running on the shared pool when its locals go away.
    vt::WorkPool::shared()->waitForDone();
}

// A turn empties the store entry and fills it again later from a worker's result. If something
// else has filled the entry in between, that result is out of date and must be dropped, or it
// would overwrite the newer picture.
TEST(CatalogPicturesTest, APictureStoredMeanwhileWinsOverTheTurnedOne)
{
    ImageLibrary library;
    CatalogPictures pictures(library);
    const ImageAsset item = itemAt(QStringLiteral("/turn/meanwhile.jpg"));
    const ImageAsset other = itemAt(QStringLiteral("/turn/other.jpg"));
    library.assets.set({ item, other });
    const auto encoded = PictureEncoding::encode(halves(QSize(400, 300)));
    ASSERT_TRUE(encoded.has_value());
    library.thumbnailStore.put(encoded->data, encoded->ext, item.id(), false);
    library.thumbnailStore.put(encoded->data, encoded->ext, other.id(), false);

    pictures.rotateCachedThumbnails(item.id(), item.path(), 1);
    // Stored before the main loop has run again, so the result of the turn above cannot have been
    // applied yet.
    library.thumbnailStore.put(QByteArray("newer"), QStringLiteral("jpg"), item.id(), false);
    pictures.rotateCachedThumbnails(other.id(), other.path(), 1);
    // Both workers have posted their results; the other item's arriving shows
    // the first one's was handled too.
    vt::WorkPool::shared()->waitForDone();
    ASSERT_TRUE(test::waitUntil([&] { return library.thumbnailStore.hasCached(other.id()); }));
    EXPECT_EQ(library.thumbnailStore.cachedData(item.id()), QByteArray("newer"));
}

// A picture still in the package is read where it is turned or decoded,
// never on the main thread: the package may lie on a share that does not answer.
TEST(CatalogPicturesTest, APictureInThePackageIsReadOffTheMainThread)
{
    const auto encoded = PictureEncoding::encode(halves(QSize(40, 30)));
    ASSERT_TRUE(encoded.has_value());
    // Both ways to the stored bytes are checked: false asks for a thumbnail, true turns the
    // picture.
    for (const bool turn : { false, true }) {
        SCOPED_TRACE(turn);
        ImageLibrary library;
        CatalogPictures pictures(library);
        const ImageAsset item = itemAt(QStringLiteral("/package/%1.jpg").arg(turn));
        library.assets.set({ item });
        ThumbnailStore& store = library.thumbnailStore;
        // The store is told that the file exists but is not given its bytes, so it has to fetch
        // them through packageReader.
        store.onDisk.insert(ThumbnailStore::fileName(item.id(), encoded->ext));
        // Atomic because the reader may count from a worker thread while the test looks on from
        // the main one.
        std::atomic_int onMain { 0 };
        std::atomic_int elsewhere { 0 };
        QThread* const main = QThread::currentThread();
        // Calling the reader only prepares a fetch; the reading is done by the function it
        // returns. That is why the thread is noted in the inner function, and the outer one may
        // run on the main thread.
        store.packageReader = [&, data = encoded->data](const QString&) -> ThumbnailStore::Fetch {
            return [&, data] {
                ++(QThread::currentThread() == main ? onMain : elsewhere);
                return std::optional<QByteArray>(data);
            };
        };
        std::optional<QImage> shown;
        if (turn) {
            pictures.rotateCachedThumbnails(item.id(), item.path(), 1);
            // The turned copy goes into children as a new file, while the original was listed only
            // in onDisk. One entry there therefore means that the turn is finished.
            ASSERT_TRUE(test::waitUntil([&] { return store.children.size() == 1; }));
            const auto turned = PictureShrink::decode(store.children.begin().value(), 4096);
            ASSERT_TRUE(turned.has_value());
            EXPECT_EQ(turned->size(), QSize(30, 40));
        } else {
            pictures.thumbnail(item, 64, [&](std::optional<QImage> image) { shown = std::move(image); });
            ASSERT_TRUE(test::waitUntil([&] { return shown.has_value(); }));
            // The bucket of 64 is an upper limit: a picture of 40 by 30 is not enlarged to fill
            // it.
            EXPECT_EQ(shown->size(), QSize(40, 30));
        }
        EXPECT_EQ(onMain.load(), 0);
        // Exactly one read: the bytes are not fetched a second time for the same request.
        EXPECT_EQ(elsewhere.load(), 1);
        pictures.evictThumbnails(item.path(), false);
        // The counters, the store and the reader belong to this round of the loop, so no worker
        // may still use them when the next round begins.
        vt::WorkPool::shared()->waitForDone();
    }
}

// A library whose clock stands still until the test moves it, and its pictures.
struct ClockedLibrary {
    // Has to stand before pictures, which is constructed from it. Members are built in the order
    // they are declared and destroyed in reverse.
    ImageLibrary library;
    CatalogPictures pictures { library };
    QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    ClockedLibrary()
    {
        // Reads the member at each call, so changing now moves the library's clock. It also ties
        // the clock to this object's address.
        library.clock.now = [this] { return now; };
    }
};

QString jpegWithColour(const test::TempFolder& folder, const QString& name, QColor colour, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = folder.file(name);
    // A failed save is reported here, but the path is returned all the same and the test goes on.
    EXPECT_TRUE(image.save(path, "jpg"));
    return path;
}

// Sizes round up to the next multiple of 64 and stay between 64 and 1024. For example, 700 / 64 is
// 10.9, so 11 steps give 704, and 960.1 is just past 15 steps and gives 1024. Exact multiples such
// as 128 keep their value; zero, negative sizes and NaN give 64.
TEST(CatalogPicturesTest, SizeBuckets)
{
    struct Case {
        double display;
        int bucket;
    };
    const QList<Case> cases {
        { 0.5, 64 },
        { 64, 64 },
        { 65, 128 },
        { 700, 704 },
        { 5000, 1024 },
        { 0, 64 },
        { -3, 64 },
        { 1024, 1024 },
        { 960.1, 1024 },
        { 128, 128 },
        { std::nan(""), 64 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CatalogPictures::thumbnailBucket(c.display), c.bucket) << c.display;
}

TEST(CatalogPicturesTest, CacheKeyIsTheFileURLAndTheBucket)
{
    EXPECT_EQ(
        CatalogPictures::thumbnailCacheKey("/photos/a.jpg", 256), QStringLiteral("file:///photos/a.jpg#256"));
    // The # of the file name becomes %23, so the bare # before the bucket cannot be confused with
    // it. The ä is escaped as its two UTF-8 bytes.
    EXPECT_EQ(CatalogPictures::thumbnailCacheKey("/photos/summer trip/ä #1.jpg", 64),
        QStringLiteral("file:///photos/summer%20trip/%C3%A4%20%231.jpg#64"));
}

// The flag is kept apart from the image because a request that fails is answered too, with an
// empty image.
struct Asked {
    bool finished = false;
    std::optional<QImage> image;
};

// The callback writes through a reference, so asked must live until the answer has come.
void ask(CatalogPictures& pictures, const ImageAsset& item, double display, Asked& asked)
{
    pictures.thumbnail(item, display, [&asked](std::optional<QImage> image) {
        asked.image = std::move(image);
        asked.finished = true;
    });
}

TEST(CatalogPicturesTest, PictureIsMadeStoredAndCached)
{
    test::TempFolder folder;
    const QString path = jpegWithColour(folder, "made.jpg", QColor(30, 160, 60), QSize(2000, 1000));
    ImageLibrary library;
    CatalogPictures pictures(library);
    const ImageAsset item = itemAt(path);
    library.assets.set({ item });
    pictures.evictThumbnails(path, false);

    Asked asked;
    ask(pictures, item, 300, asked);
    ASSERT_TRUE(test::waitUntil([&] { return asked.finished; }));
    ASSERT_TRUE(asked.image.has_value());
    // 300 rounds up to the bucket 320. That limits the longer side, and the 2 to 1 shape gives a
    // height of 160.
    EXPECT_EQ(asked.image->size(), QSize(320, 160));
    EXPECT_NEAR(asked.image->pixelColor(100, 80).green(), 160, 8);

    // Kept in the catalog's store as a new, unsaved thumbnail.
    const QString name = ThumbnailStore::fileName(item.id(), "jpg");
    ASSERT_TRUE(library.thumbnailStore.children.contains(name));
    EXPECT_TRUE(library.thumbnailStore.unsaved.contains(name));
    const auto stored = PictureShrink::decode(library.thumbnailStore.children.value(name), 4096);
    ASSERT_TRUE(stored.has_value());
    // The store gets a larger copy than the one asked for, with a long side of 1024, from which
    // other buckets can be decoded later.
    EXPECT_EQ(stored->size(), QSize(1024, 512));

    // Cached under its key: a second request answers at once.
    EXPECT_TRUE(ThumbnailCache::shared().object(CatalogPictures::thumbnailCacheKey(path, 320)));
    Asked again;
    ask(pictures, item, 290, again);
    // No main loop has run since the request, so the answer came from within the call. It hits the
    // cache because 290 falls into the bucket 320 as well.
    EXPECT_TRUE(again.finished);
    ASSERT_TRUE(again.image.has_value());
    pictures.evictThumbnails(path, false);
}

TEST(CatalogPicturesTest, StoredPictureIsDecodedAtTheBucket)
{
    test::TempFolder folder;
    ImageLibrary library;
    CatalogPictures pictures(library);
    const ImageAsset item = itemAt(folder.file("gone-from-disk.jpg")); // only the store has it
    library.assets.set({ item });
    QImage picture(800, 400, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    const auto encoded = PictureEncoding::encode(picture);
    ASSERT_TRUE(encoded.has_value());
    library.thumbnailStore.store(ThumbnailStore::fileName(item.id(), encoded->ext), encoded->data);
    const QString key = CatalogPictures::thumbnailCacheKey(item.path(), 128);
    // Placed under the bucket that the request for 100 maps to, so the test can see it go once the
    // real picture is there.
    ThumbnailCache::shared().setStandIn(key, picture);

    Asked asked;
    ask(pictures, item, 100, asked);
    ASSERT_TRUE(test::waitUntil([&] { return asked.finished; }));
    ASSERT_TRUE(asked.image.has_value());
    // The stored 800 by 400 picture is scaled down until its long side is 128.
    EXPECT_EQ(asked.image->size(), QSize(128, 64));
    EXPECT_FALSE(ThumbnailCache::shared().standIn(key)); // the new picture replaces the stand-in
    pictures.evictThumbnails(item.path(), false);
}

TEST(CatalogPicturesTest, PictureOfAnItemRemovedMeanwhileIsNotStored)
{
    test::TempFolder folder;
    const QString path = jpegWithColour(folder, "orphan.jpg", Qt::red, QSize(1200, 900));
    ImageLibrary library;
    CatalogPictures pictures(library);
    const ImageAsset item = itemAt(path);
    const ImageAsset other = itemAt(folder.file("other.jpg"));
    library.assets.set({ item, other });
    pictures.evictThumbnails(path, false);

    Asked asked;
    ask(pictures, item, 256, asked);
    // Removed while its picture is being made: the result comes back later.
    LibraryRemoval::remove(library, ImageLibrary::IDSet { item.id() });
    ASSERT_TRUE(test::waitUntil([&] { return asked.finished; }));
    // The request is still answered, so the caller does not wait forever, but without a picture.
    EXPECT_FALSE(asked.image.has_value());
    EXPECT_FALSE(library.thumbnailStore.hasCached(item.id()));
    // Looks at the whole store and not just at the item's id, so a file left behind under any name
    // would show.
    EXPECT_TRUE(library.thumbnailStore.children.isEmpty());
    EXPECT_TRUE(library.thumbnailStore.unsaved.isEmpty());
}

TEST(CatalogPicturesTest, UndecodableFileCountsAFailedTry)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write("broken.jpg", QByteArray("no picture in here")));
    // With the clock standing still, the second request below falls at the very moment of the
    // failure, however slow the machine is.
    ClockedLibrary c;
    const ImageAsset item = itemAt(folder.file("broken.jpg"));
    c.library.assets.set({ item });
    Asked asked;
    ask(c.pictures, item, 200, asked);
    ASSERT_TRUE(test::waitUntil([&] { return asked.finished; }));
    EXPECT_FALSE(asked.image.has_value());
    ASSERT_TRUE(c.library.thumbnailFailures.contains(item.id()));
    // Failures are counted by item id. The record also holds a stamp.
    EXPECT_EQ(c.library.thumbnailFailures.value(item.id()).tries, 1);
    EXPECT_TRUE(c.library.thumbnailFailures.value(item.id()).stamp.has_value());
    // Asked again at once: not tried, and not counted again.
    Asked again;
    ask(c.pictures, item, 200, again);
    // Answered within the call, without a worker: a file that has just failed is not read again.
    EXPECT_TRUE(again.finished);
    EXPECT_EQ(c.library.thumbnailFailures.value(item.id()).tries, 1);
}

} // namespace
} // namespace vt
