/*
 * Checks the passes that make and store pictures for a library's items: one over the whole
 * catalog, which reports progress, and batches for newly added items. The tests write real JPEG
 * files into a temporary folder, as the passes read them from disk. Starting and stopping take
 * effect before the call returns, so the running count and the totals can be checked at once. The
 * pictures arrive later and need a wait.
 */
#include "library/ImageLibrary.h"

#include "platform/WorkTier.h"
#include "previews/ThumbnailService.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QImage>

#include <algorithm>

#include <gtest/gtest.h>

namespace vt {
namespace {

// Does not touch the file, so it can also describe one that is not there, as the first test does.
ImageAsset itemAt(const QString& path)
{
    return ImageAsset(QUuid::createUuid(), path, ImageAsset::extensionOf(path), std::nullopt, std::nullopt,
        MediaKind::image);
}

// Returns the path even if saving fails; the failed expectation marks the test but does not end
// it. The file lives as long as the folder, which the caller must keep until the pass is over.
QString photo(const test::TempFolder& folder, const QString& name)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 200));
    const QString path = folder.file(name);
    EXPECT_TRUE(image.save(path, "jpg"));
    return path;
}

TEST(LibraryPicturePassesTest, WholeCatalogPassStoresEveryMissingPictureAndFinishes)
{
    test::TempFolder folder;
    ImageLibrary library;
    QList<ImageAsset> items;
    for (int i = 0; i < 6; ++i)
        items << itemAt(photo(folder, QStringLiteral("p%1.jpg").arg(i)));
    items << itemAt(folder.file("missing.jpg"));
    // One item already has its picture: skipped, but counted as done.
    library.thumbnailStore.put("stored", "jpg", items[0].id(), false);
    library.assets.set(items);

    library.warmAllThumbnails();
    EXPECT_TRUE(library.thumbnailProgress->loading.get());
    // Six photos and one absent file. The total is the whole catalog, including the item that
    // already has its picture.
    EXPECT_EQ(library.thumbnailProgress->total.get(), 7);
    EXPECT_EQ(library.sweepRunning, 1);
    ASSERT_TRUE(test::waitUntil([&] { return !library.thumbnailProgress->loading.get(); }));
    // The absent file counts as done too; otherwise the count would stop at 6 and the pass could
    // not finish.
    EXPECT_EQ(library.thumbnailProgress->done.get(), 7);
    EXPECT_EQ(library.sweepRunning, 0);
    EXPECT_FALSE(library.thumbnailsLoading);
    for (int i = 1; i < 6; ++i)
        EXPECT_TRUE(library.thumbnailStore.hasCached(items[i].id())) << i;
    // These bytes are no picture, so finding them unchanged shows that the item was not pictured
    // again.
    EXPECT_EQ(library.thumbnailStore.cachedData(items[0].id()), QByteArray("stored"));
    // The file that is not there counts one failed try.
    EXPECT_EQ(library.thumbnailFailures.value(items[6].id()).tries, 1);
    EXPECT_FALSE(library.thumbnailStore.hasCached(items[6].id()));
}

TEST(LibraryPicturePassesTest, EmptyCatalogFinishesAtOnceAndScanningStartsNothing)
{
    ImageLibrary library;
    // With nothing to do no result will ever arrive to end the pass, so it has to end within this
    // call.
    library.warmAllThumbnails();
    EXPECT_FALSE(library.thumbnailProgress->loading.get());
    EXPECT_EQ(library.thumbnailProgress->total.get(), 0);
    EXPECT_EQ(library.thumbnailProgress->done.get(), 0);
    EXPECT_EQ(library.sweepRunning, 0);

    ImageLibrary scanning;
    // There is an item to picture, so the scan under way is what holds the pass back. The total
    // stays 0 because the progress is not even begun.
    scanning.assets.set({ itemAt("/nowhere/a.jpg") });
    scanning.isScanning.set(true);
    scanning.warmAllThumbnails();
    EXPECT_EQ(scanning.sweepRunning, 0);
    EXPECT_EQ(scanning.thumbnailProgress->total.get(), 0);
}

TEST(LibraryPicturePassesTest, ASecondWholePassReplacesTheFirst)
{
    test::TempFolder folder;
    ImageLibrary library;
    QList<ImageAsset> items;
    for (int i = 0; i < 12; ++i)
        items << itemAt(photo(folder, QStringLiteral("c%1.jpg").arg(i)));
    library.assets.set(items);
    library.warmAllThumbnails();
    // A second pass replaces the first: one runs at a time.
    library.warmAllThumbnails();
    EXPECT_EQ(library.sweepRunning, 1);
    ASSERT_TRUE(test::waitUntil([&] { return library.sweepRunning == 0; }));
    // Twelve, not more: the second pass counts from zero and late results of the first do not add
    // to it.
    EXPECT_EQ(library.thumbnailProgress->done.get(), 12);
    for (const ImageAsset& item : items)
        EXPECT_TRUE(library.thumbnailStore.hasCached(item.id()));
}

TEST(LibraryPicturePassesTest, BatchPassesSkipNetworkFilesAndRunInTurn)
{
    test::TempFolder folder;
    ImageLibrary library;
    const ImageAsset local = itemAt(photo(folder, "local.jpg"));
    const ImageAsset shared = itemAt(photo(folder, "on-share.jpg"));
    const ImageAsset second = itemAt(photo(folder, "second.jpg"));
    library.assets.set({ local, shared, second });
    // Stands in for the real drive test and goes by file name, so a file in the temporary folder
    // can pass for one on a network share.
    library.onNetworkDrive = [](const QString& path) { return path.endsWith("on-share.jpg"); };

    // An empty set must be harmless and must not hold up the batches after it.
    library.warmNewlyAdded({});
    library.warmNewlyAdded({ local.id(), shared.id() });
    library.warmNewlyAdded({ second.id() });
    ASSERT_TRUE(test::waitUntil([&] {
        return library.thumbnailStore.hasCached(local.id()) && library.thumbnailStore.hasCached(second.id());
    }));
    // This file is real and readable and was in the same batch as the local one, so the network
    // test is what kept it out.
    EXPECT_FALSE(library.thumbnailStore.hasCached(shared.id()));
    // No progress of its own.
    EXPECT_EQ(library.thumbnailProgress->total.get(), 0);

    // A closed library starts nothing.
    ImageLibrary closed;
    closed.isClosed = true;
    // The item is in the catalog and its file exists, so the closed flag is the one thing that can
    // prevent a pass.
    closed.assets.set({ itemAt(photo(folder, "closed.jpg")) });
    closed.warmNewlyAdded({ closed.assets->first().id() });
    closed.warmAllThumbnails();
    EXPECT_EQ(closed.sweepRunning, 0);
}

TEST(LibraryPicturePassesTest, StopEndsTheBatchPasses)
{
    test::TempFolder folder;
    ImageLibrary library;
    QList<ImageAsset> items;
    for (int i = 0; i < 8; ++i)
        items << itemAt(photo(folder, QStringLiteral("s%1.jpg").arg(i)));
    library.assets.set(items);
    library.onNetworkDrive = [](const QString&) { return false; };
    ImageLibrary::IDSet first, second;
    for (int i = 0; i < 4; ++i)
        first.insert(items[i].id());
    for (int i = 4; i < 8; ++i)
        second.insert(items[i].id());
    // Items 0 to 3 form the first batch and 4 to 7 the second. The stop comes before the test
    // waits for anything and has to end the running batch as well as the one behind it.
    library.warmNewlyAdded(first);
    library.warmNewlyAdded(second);
    library.stopAddWarm();
    // A pass asked for after the stop runs normally.
    library.warmNewlyAdded({ items[7].id() });
    // Item 7 also belonged to the stopped second batch. Its picture shows that a stop ends the
    // passes but does not bar their items from a later one.
    ASSERT_TRUE(test::waitUntil([&] { return library.thumbnailStore.hasCached(items[7].id()); }));
    // Nothing of the stopped passes was pictured.
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(library.thumbnailStore.hasCached(items[i].id())) << i;
}

} // namespace
} // namespace vt

namespace vt {
namespace {

TEST(LibraryPicturePassesTest, AStopEndsTheWholePassAndFinishesItsProgressAtWhatWasDone)
{
    test::TempFolder folder;
    ImageLibrary library;
    QList<ImageAsset> items;
    for (int i = 0; i < 20; ++i)
        items << itemAt(photo(folder, QStringLiteral("w%1.jpg").arg(i)));
    library.assets.set(items);
    library.warmAllThumbnails();
    ASSERT_EQ(library.sweepRunning, 1);
    // The progress is closed but not filled up: loading ends, the total stays 20 and the done
    // count stays where it was.
    library.stopPicturePasses();
    EXPECT_EQ(library.sweepRunning, 0);
    EXPECT_FALSE(library.thumbnailsLoading);
    EXPECT_FALSE(library.thumbnailProgress->loading.get());
    EXPECT_EQ(library.thumbnailProgress->total.get(), 20);
    EXPECT_LT(library.thumbnailProgress->done.get(), 20);
    // Results still under way are not stored.
    const int storedAtStop = int(std::count_if(items.cbegin(), items.cend(),
        [&](const ImageAsset& item) { return library.thumbnailStore.hasCached(item.id()); }));
    // Delivers results already posted. The loop has to run again after the service is idle,
    // because the last workers may post theirs just before that.
    QCoreApplication::processEvents();
    EXPECT_TRUE(test::waitUntil([] { return ThumbnailService::shared().active() == 0; }));
    QCoreApplication::processEvents();
    const int storedLater = int(std::count_if(items.cbegin(), items.cend(),
        [&](const ImageAsset& item) { return library.thumbnailStore.hasCached(item.id()); }));
    // Compared with the count at the stop rather than with zero, since pictures stored before the
    // stop may stay.
    EXPECT_EQ(storedLater, storedAtStop);
}

} // namespace
} // namespace vt
