/*
 * Checks when ImageLibrary tries to make a thumbnail, when it waits or gives up, and where a
 * finished picture ends up. The first half drives the bookkeeping directly: failures are noted by
 * hand, most of them against a clock that the test moves, and the try state is read back. The
 * second half sends real requests through thumbnail() and waits for the callback, because decoding
 * finishes later unless the answer is cached or refused. Thumbnails are cached in one cache shared
 * by the whole process, so tests that use it evict their own paths.
 */
#include "library/ImageLibrary.h"

#include "library/LibraryFixtures.h"
#include "previews/PictureShrink.h"
#include "previews/ThumbnailCache.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace vt {
namespace {

using Try = ImageLibrary::ThumbnailTry;

// Each call draws a new random id, so two items made for the same path are still different items
// to the library.
ImageAsset itemAt(const QString& path, MediaKind kind = MediaKind::image)
{
    return ImageAsset(
        QUuid::createUuid(), path, ImageAsset::extensionOf(path), std::nullopt, std::nullopt, kind);
}

// A library whose clock stands still until the test moves it.
struct ClockedLibrary {
    ImageLibrary library;
    QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    ClockedLibrary()
    {
        // The lambda reads now through this, so advance() counts from the next clock read on. The
        // struct has to stay where it was built for the same reason.
        library.clock.now = [this] { return now; };
    }
    // The seconds are turned into whole milliseconds before they are added: 1.75 moves the clock
    // by 1750 ms, and anything finer than a millisecond is dropped.
    void advance(double seconds) { now = now.addMSecs(qint64(seconds * 1000)); }
};

// Returns the full path of the new file. The save is checked with EXPECT because the ASSERT macros
// only work in functions that return void.
QString jpegWithColour(const test::TempFolder& folder, const QString& name, QColor colour, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = folder.file(name);
    EXPECT_TRUE(image.save(path, "jpg"));
    return path;
}

TEST(LibraryPicturesTest, SizeBuckets)
{
    struct Case {
        double display;
        int bucket;
    };
    // Buckets are multiples of 64, rounded up and held between 64 and 1024. So 65 goes to 128, 700
    // to 704 (11 times 64), and 960.1 just passes 960 and lands on 1024. Zero, negative sizes and
    // NaN fall to the smallest bucket.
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
        EXPECT_EQ(ImageLibrary::thumbnailBucket(c.display), c.bucket) << c.display;
}

TEST(LibraryPicturesTest, CacheKeyIsTheFileURLAndTheBucket)
{
    // The path is percent-encoded as in a URL. That keeps a "#" in a file name (%23) apart from
    // the "#" that separates the bucket.
    EXPECT_EQ(
        ImageLibrary::thumbnailCacheKey("/photos/a.jpg", 256), QStringLiteral("file:///photos/a.jpg#256"));
    EXPECT_EQ(ImageLibrary::thumbnailCacheKey("/photos/summer trip/ä #1.jpg", 64),
        QStringLiteral("file:///photos/summer%20trip/%C3%A4%20%231.jpg#64"));
}

TEST(LibraryPicturesTest, TryStateFollowsTheFailures)
{
    ClockedLibrary c;
    const ImageAsset item = itemAt("/photos/a.jpg");
    c.library.assets.set({ item });
    EXPECT_EQ(c.library.thumbnailTryState(item).kind, Try::tryNow);

    c.library.noteThumbnailFailure(item);
    c.advance(1);
    // One second after the failure 3.0 seconds are left, so the wait counts from 4.
    auto state = c.library.thumbnailTryState(item);
    EXPECT_EQ(state.kind, Try::waitSeconds);
    EXPECT_DOUBLE_EQ(state.seconds, 3.0);
    // Ten seconds after the failure the 4 are long over. The state still reports a wait, but of
    // 0.3 seconds, never zero or less.
    c.advance(9);
    state = c.library.thumbnailTryState(item);
    EXPECT_EQ(state.kind, Try::waitSeconds);
    EXPECT_DOUBLE_EQ(state.seconds, 0.3);

    // These are the second and third failures. The third one ends the tries and also lists the
    // item among those that can't be shown.
    c.library.noteThumbnailFailure(item);
    c.library.noteThumbnailFailure(item);
    EXPECT_EQ(c.library.thumbnailTryState(item).kind, Try::givenUp);
    EXPECT_TRUE(c.library.cantShowIDs->contains(item.id()));
}

TEST(LibraryPicturesTest, TriesAreAllowedAgainAfterAWhileUntilTheThird)
{
    ClockedLibrary c;
    const ImageAsset item = itemAt("/photos/a.jpg");
    c.library.assets.set({ item });
    EXPECT_TRUE(c.library.thumbnailTryAllowed(item));
    // Each of the first two failures starts a new wait: 2 seconds after it a try is refused, 3.75
    // seconds after it one is allowed.
    for (int failure = 1; failure <= 2; ++failure) {
        c.library.noteThumbnailFailure(item);
        c.advance(2);
        EXPECT_FALSE(c.library.thumbnailTryAllowed(item)) << failure;
        c.advance(1.75);
        EXPECT_TRUE(c.library.thumbnailTryAllowed(item)) << failure;
    }
    c.library.noteThumbnailFailure(item);
    // After the third failure time no longer helps, not even an hour.
    c.advance(3600);
    EXPECT_FALSE(c.library.thumbnailTryAllowed(item));
    // A picture stored by other means forgets the failures.
    c.library.noteThumbnailMade(item.id());
    EXPECT_TRUE(c.library.thumbnailTryAllowed(item));
    EXPECT_FALSE(c.library.cantShowIDs->contains(item.id()));
}

TEST(LibraryPicturesTest, AudioGivesUpAtOnceWithoutCantShow)
{
    ClockedLibrary c;
    const ImageAsset song = itemAt("/music/a.mp3", MediaKind::audio);
    c.library.assets.set({ song });
    // For audio a single failure is enough to give up, where an image gets three. The song stays
    // out of cantShowIDs.
    c.library.noteThumbnailFailure(song);
    EXPECT_EQ(c.library.thumbnailTryState(song).kind, Try::givenUp);
    EXPECT_FALSE(c.library.cantShowIDs->contains(song.id()));
}

TEST(LibraryPicturesTest, SavedNoPictureMarkIsGivenUpOnOpening)
{
    ClockedLibrary c;
    ImageAsset item = itemAt("/photos/a.jpg");
    // The mark is set before the item goes into the library, as if it had been read from a saved
    // catalog. No failure is noted in this session, so the mark alone has to cause the giving up.
    item.setNoPicture(FileStamp { 1700000000.5, 1234 });
    c.library.assets.set({ item });
    EXPECT_EQ(c.library.thumbnailTryState(item).kind, Try::givenUp);
    EXPECT_TRUE(c.library.cantShowIDs->contains(item.id()));
    EXPECT_FALSE(c.library.thumbnailTryAllowed(item));
}

TEST(LibraryPicturesTest, SavedMarkHoldsUntilTheFileChanges)
{
    test::TempFolder folder;
    const QString path = jpegWithColour(folder, "marked.jpg", Qt::gray, QSize(64, 48));
    const QFileInfo info(path);
    // The modification time is in seconds with the milliseconds as the fraction, matching the unit
    // that the marks below are shifted in.
    const FileStamp onDisk { double(info.lastModified().toMSecsSinceEpoch()) / 1000.0, info.size() };
    struct Case {
        const char* name;
        FileStamp mark;
        bool triedAgain;
    };
    // The mark holds if the time differs by half a second, but not by five. A different size is
    // enough by itself, even with the same time.
    const QList<Case> cases {
        { "unchanged", onDisk, false },
        { "touched within a second", FileStamp { onDisk.modified - 0.5, onDisk.size }, false },
        { "replaced by a larger file", FileStamp { onDisk.modified, onDisk.size - 10 }, true },
        { "modified later", FileStamp { onDisk.modified - 5, onDisk.size }, true },
    };
    for (const Case& c : cases) {
        ImageLibrary library;
        ImageAsset item = itemAt(path);
        item.setNoPicture(c.mark);
        library.assets.set({ item });
        // No stamp is known yet: the mark is trusted.
        EXPECT_FALSE(library.thumbnailTryAllowed(item)) << c.name;
        EXPECT_TRUE(library.cantShowIDs->contains(item.id())) << c.name;
        // The item is read from the library again on every round, because the local copy keeps its
        // mark even after the library has dropped it. Cases where the mark holds use up the full
        // 600 ms, since nothing ever turns true.
        const bool allowed
            = test::waitUntil([&] { return library.thumbnailTryAllowed(library.assets->first()); },
                std::chrono::milliseconds(600));
        EXPECT_EQ(allowed, c.triedAgain) << c.name;
        // A changed file clears both traces together: the id in cantShowIDs and the mark on the
        // item.
        EXPECT_EQ(library.cantShowIDs->contains(item.id()), !c.triedAgain) << c.name;
        EXPECT_EQ(library.assets->first().noPicture().has_value(), !c.triedAgain) << c.name;
    }
}

TEST(LibraryPicturesTest, ThirdFailureSavesTheFilesStamp)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write("bad.jpg", QByteArray("nope")));
    ClockedLibrary c;
    const ImageAsset item = itemAt(folder.file("bad.jpg"));
    c.library.assets.set({ item });
    for (int i = 0; i < 3; ++i)
        c.library.noteThumbnailFailure(item);
    // The stamp arrives from the lookup and is saved as the item's mark.
    ASSERT_TRUE(test::waitUntil([&] { return c.library.assets->first().noPicture().has_value(); }));
    // The size is the four bytes of "nope" written above.
    EXPECT_EQ(c.library.assets->first().noPicture()->size, 4);
    EXPECT_TRUE(c.library.cantShowIDs->contains(item.id()));
}

TEST(LibraryPicturesTest, StoppedItemsAreNotTried)
{
    ClockedLibrary c;
    const ImageAsset item = itemAt("/photos/a.jpg");
    c.library.assets.set({ item });
    c.library.stoppedIDs.insert(item.id());
    EXPECT_FALSE(c.library.thumbnailTryAllowed(item));
}

// The finished flag is separate from the image because a request may also be answered without a
// picture.
struct Asked {
    bool finished = false;
    std::optional<QImage> image;
};

// The callback writes into asked by reference, so asked must outlive the request. The image is
// stored before finished is set, so whoever sees the flag also sees the result.
void ask(ImageLibrary& library, const ImageAsset& item, double display, Asked& asked)
{
    library.thumbnail(item, display, [&asked](std::optional<QImage> image) {
        asked.image = std::move(image);
        asked.finished = true;
    });
}

TEST(LibraryPicturesTest, PictureIsMadeStoredAndCached)
{
    test::TempFolder folder;
    const QString path = jpegWithColour(folder, "made.jpg", QColor(30, 160, 60), QSize(2000, 1000));
    ImageLibrary library;
    const ImageAsset item = itemAt(path);
    library.assets.set({ item });
    // Clears what the shared cache may hold for this path, so the picture really has to be made.
    ImageLibrary::evictThumbnails(path, false);

    Asked asked;
    // A display size of 300 falls into bucket 320, and the 2000 by 1000 picture becomes 320 by
    // 160. The green value gets a tolerance because JPEG is lossy.
    ask(library, item, 300, asked);
    ASSERT_TRUE(test::waitUntil([&] { return asked.finished; }));
    ASSERT_TRUE(asked.image.has_value());
    EXPECT_EQ(asked.image->size(), QSize(320, 160));
    EXPECT_NEAR(asked.image->pixelColor(100, 80).green(), 160, 8);

    // Kept in the catalog's store as a new, unsaved thumbnail.
    const QString name = ThumbnailStore::fileName(item.id(), "heic");
    ASSERT_TRUE(library.thumbnailStore.children.contains(name));
    EXPECT_TRUE(library.thumbnailStore.unsaved.contains(name));
    // The store keeps a larger copy than the one asked for: 1024 by 512, although the request was
    // answered with 320 by 160.
    const auto stored = PictureShrink::decode(library.thumbnailStore.children.value(name), 4096);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->size(), QSize(1024, 512));

    // Cached under its key: a second request answers at once.
    EXPECT_TRUE(ThumbnailCache::shared().object(ImageLibrary::thumbnailCacheKey(path, 320)));
    Asked again;
    // 290 also rounds up to 320 and so has the same key. There is no wait before the check, so the
    // callback must have run inside the call.
    ask(library, item, 290, again);
    EXPECT_TRUE(again.finished);
    ASSERT_TRUE(again.image.has_value());
    ImageLibrary::evictThumbnails(path, false);
}

TEST(LibraryPicturesTest, StoredPictureIsDecodedAtTheBucket)
{
    test::TempFolder folder;
    ImageLibrary library;
    const ImageAsset item = itemAt(folder.file("gone-from-disk.jpg")); // only the store has it
    library.assets.set({ item });
    QImage picture(800, 400, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    const auto encoded = ThumbnailStore::encode(picture);
    ASSERT_TRUE(encoded.has_value());
    // The name needs the extension that encode() reports, since the format is chosen there.
    library.thumbnailStore.store(ThumbnailStore::fileName(item.id(), encoded->ext), encoded->data);
    const QString key = ImageLibrary::thumbnailCacheKey(item.path(), 128);
    ThumbnailCache::shared().setStandIn(key, picture);

    Asked asked;
    ask(library, item, 100, asked);
    ASSERT_TRUE(test::waitUntil([&] { return asked.finished; }));
    ASSERT_TRUE(asked.image.has_value());
    EXPECT_EQ(asked.image->size(), QSize(128, 64));
    EXPECT_FALSE(ThumbnailCache::shared().standIn(key)); // the new picture replaces the stand-in
    ImageLibrary::evictThumbnails(item.path(), false);
}

TEST(LibraryPicturesTest, PictureOfAnItemRemovedMeanwhileIsNotStored)
{
    test::TempFolder folder;
    const QString path = jpegWithColour(folder, "orphan.jpg", Qt::red, QSize(1200, 900));
    ImageLibrary library;
    const ImageAsset item = itemAt(path);
    // Stays in the library, so that removing the other item does not empty it.
    const ImageAsset other = itemAt(folder.file("other.jpg"));
    library.assets.set({ item, other });
    ImageLibrary::evictThumbnails(path, false);

    Asked asked;
    ask(library, item, 256, asked);
    // Removed while its picture is being made: the result comes back later.
    library.remove(ImageLibrary::IDSet { item.id() });
    // The callback still has to come after the removal, only without a picture; otherwise the
    // caller would wait forever.
    ASSERT_TRUE(test::waitUntil([&] { return asked.finished; }));
    EXPECT_FALSE(asked.image.has_value());
    EXPECT_FALSE(library.thumbnailStore.hasCached(item.id()));
    EXPECT_TRUE(library.thumbnailStore.children.isEmpty());
    EXPECT_TRUE(library.thumbnailStore.unsaved.isEmpty());
}

TEST(LibraryPicturesTest, UndecodableFileCountsAFailedTry)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write("broken.jpg", QByteArray("no picture in here")));
    ClockedLibrary c;
    const ImageAsset item = itemAt(folder.file("broken.jpg"));
    c.library.assets.set({ item });
    Asked asked;
    ask(c.library, item, 200, asked);
    ASSERT_TRUE(test::waitUntil([&] { return asked.finished; }));
    EXPECT_FALSE(asked.image.has_value());
    ASSERT_TRUE(c.library.thumbnailFailures.contains(item.id()));
    EXPECT_EQ(c.library.thumbnailFailures.value(item.id()).tries, 1);
    // The failure carries the file's stamp, which lets a later change of the file be noticed.
    EXPECT_TRUE(c.library.thumbnailFailures.value(item.id()).stamp.has_value());
    // Asked again at once: not tried, and not counted again.
    Asked again;
    // The clock has not moved, so the wait after the first failure is still running. The refusal
    // comes back inside the call and leaves the count at 1.
    ask(c.library, item, 200, again);
    EXPECT_TRUE(again.finished);
    EXPECT_EQ(c.library.thumbnailFailures.value(item.id()).tries, 1);
}

} // namespace
} // namespace vt
