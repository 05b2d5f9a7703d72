#include "previews/WarmPasses.h"

#include "library/ImageLibrary.h"
#include "platform/WorkTier.h"
#include "previews/CatalogPictures.h"
#include "previews/ThumbnailService.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QImage>

#include <algorithm>

#include <gtest/gtest.h>

namespace vt {
namespace {

ImageAsset itemAt(const QString& path)
{
    return ImageAsset(QUuid::createUuid(), path, ImageAsset::extensionOf(path), std::nullopt, std::nullopt,
        MediaKind::image);
}

QString photo(const test::TempFolder& folder, const QString& name)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 200));
    const QString path = folder.file(name);
    EXPECT_TRUE(image.save(path, "jpg"));
    return path;
}

TEST(WarmPassesTest, WholeCatalogPassStoresEveryMissingPictureAndFinishes)
{
    test::TempFolder folder;
    ImageLibrary library;
    CatalogPictures pictures(library);
    WarmPasses& passes = pictures.warmPasses();
    QList<ImageAsset> items;
    for (int i = 0; i < 6; ++i)
        items << itemAt(photo(folder, QStringLiteral("p%1.jpg").arg(i)));
    items << itemAt(folder.file("missing.jpg"));
    // One item already has its picture: skipped, but counted as done.
    library.thumbnailStore.put("stored", "jpg", items[0].id(), false);
    library.assets.set(items);

    passes.warmAllThumbnails();
    EXPECT_TRUE(library.thumbnailProgress->loading.get());
    EXPECT_EQ(library.thumbnailProgress->total.get(), 7);
    EXPECT_EQ(passes.sweepRunning(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return !library.thumbnailProgress->loading.get(); }));
    EXPECT_EQ(library.thumbnailProgress->done.get(), 7);
    EXPECT_EQ(passes.sweepRunning(), 0);
    EXPECT_FALSE(library.thumbnailsLoading);
    for (int i = 1; i < 6; ++i)
        EXPECT_TRUE(library.thumbnailStore.hasCached(items[i].id())) << i;
    EXPECT_EQ(library.thumbnailStore.cachedData(items[0].id()), QByteArray("stored"));
    // The file that is not there counts one failed try.
    EXPECT_EQ(library.thumbnailFailures.value(items[6].id()).tries, 1);
    EXPECT_FALSE(library.thumbnailStore.hasCached(items[6].id()));
}

// Items that need no picture are passed over a part a turn: a large catalog
// of them does not hold one turn, and the pass still counts every item.
TEST(WarmPassesTest, ItemsThatNeedNoPictureArePassedOverAPartATurn)
{
    ImageLibrary library;
    CatalogPictures pictures(library);
    WarmPasses& passes = pictures.warmPasses();
    QList<ImageAsset> items;
    for (int i = 0; i < 20000; ++i) {
        items << itemAt(QStringLiteral("/nowhere/p%1.jpg").arg(i));
        library.thumbnailStore.put("stored", "jpg", items.last().id(), false);
    }
    library.assets.set(items);

    passes.warmAllThumbnails();
    EXPECT_GT(library.thumbnailProgress->done.get(), 0);
    EXPECT_LT(library.thumbnailProgress->done.get(), 20000);
    EXPECT_EQ(passes.sweepRunning(), 1);
    EXPECT_TRUE(library.thumbnailsLoading);
    ASSERT_TRUE(test::waitUntil([&] { return !library.thumbnailProgress->loading.get(); }));
    EXPECT_EQ(library.thumbnailProgress->done.get(), 20000);
    EXPECT_EQ(passes.sweepRunning(), 0);
    EXPECT_FALSE(library.thumbnailsLoading);
}

TEST(WarmPassesTest, EmptyCatalogFinishesAtOnceAndScanningStartsNothing)
{
    ImageLibrary library;
    CatalogPictures pictures(library);
    WarmPasses& passes = pictures.warmPasses();
    passes.warmAllThumbnails();
    EXPECT_FALSE(library.thumbnailProgress->loading.get());
    EXPECT_EQ(library.thumbnailProgress->total.get(), 0);
    EXPECT_EQ(library.thumbnailProgress->done.get(), 0);
    EXPECT_EQ(passes.sweepRunning(), 0);

    ImageLibrary scanning;
    CatalogPictures scanningPictures(scanning);
    scanning.assets.set({ itemAt("/nowhere/a.jpg") });
    scanning.isScanning.set(true);
    scanningPictures.warmPasses().warmAllThumbnails();
    EXPECT_EQ(scanningPictures.warmPasses().sweepRunning(), 0);
    EXPECT_EQ(scanning.thumbnailProgress->total.get(), 0);
}

TEST(WarmPassesTest, ASecondWholePassReplacesTheFirst)
{
    test::TempFolder folder;
    ImageLibrary library;
    CatalogPictures pictures(library);
    WarmPasses& passes = pictures.warmPasses();
    QList<ImageAsset> items;
    for (int i = 0; i < 12; ++i)
        items << itemAt(photo(folder, QStringLiteral("c%1.jpg").arg(i)));
    library.assets.set(items);
    passes.warmAllThumbnails();
    // A second pass replaces the first: one runs at a time.
    passes.warmAllThumbnails();
    EXPECT_EQ(passes.sweepRunning(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return passes.sweepRunning() == 0; }));
    EXPECT_EQ(library.thumbnailProgress->done.get(), 12);
    for (const ImageAsset& item : items)
        EXPECT_TRUE(library.thumbnailStore.hasCached(item.id()));
}

TEST(WarmPassesTest, BatchPassesSkipNetworkFilesAndRunInTurn)
{
    test::TempFolder folder;
    ImageLibrary library;
    CatalogPictures pictures(library);
    WarmPasses& passes = pictures.warmPasses();
    const ImageAsset local = itemAt(photo(folder, "local.jpg"));
    const ImageAsset shared = itemAt(photo(folder, "on-share.jpg"));
    const ImageAsset second = itemAt(photo(folder, "second.jpg"));
    library.assets.set({ local, shared, second });
    pictures.seams.onNetworkDrive = [](const QString& path) { return path.endsWith("on-share.jpg"); };

    passes.warmNewlyAdded({});
    passes.warmNewlyAdded({ local.id(), shared.id() });
    passes.warmNewlyAdded({ second.id() });
    ASSERT_TRUE(test::waitUntil([&] {
        return library.thumbnailStore.hasCached(local.id()) && library.thumbnailStore.hasCached(second.id());
    }));
    EXPECT_FALSE(library.thumbnailStore.hasCached(shared.id()));
    // No progress of its own.
    EXPECT_EQ(library.thumbnailProgress->total.get(), 0);

    // A closed library starts nothing.
    ImageLibrary closed;
    CatalogPictures closedPictures(closed);
    closed.isClosed = true;
    closed.assets.set({ itemAt(photo(folder, "closed.jpg")) });
    closedPictures.warmPasses().warmNewlyAdded({ closed.assets->first().id() });
    closedPictures.warmPasses().warmAllThumbnails();
    EXPECT_EQ(closedPictures.warmPasses().sweepRunning(), 0);
}

TEST(WarmPassesTest, StopEndsTheBatchPasses)
{
    test::TempFolder folder;
    ImageLibrary library;
    CatalogPictures pictures(library);
    WarmPasses& passes = pictures.warmPasses();
    QList<ImageAsset> items;
    for (int i = 0; i < 8; ++i)
        items << itemAt(photo(folder, QStringLiteral("s%1.jpg").arg(i)));
    library.assets.set(items);
    pictures.seams.onNetworkDrive = [](const QString&) { return false; };
    ImageLibrary::IDSet first, second;
    for (int i = 0; i < 4; ++i)
        first.insert(items[i].id());
    for (int i = 4; i < 8; ++i)
        second.insert(items[i].id());
    passes.warmNewlyAdded(first);
    passes.warmNewlyAdded(second);
    passes.stopAddWarm();
    // A pass asked for after the stop runs normally.
    passes.warmNewlyAdded({ items[7].id() });
    ASSERT_TRUE(test::waitUntil([&] { return library.thumbnailStore.hasCached(items[7].id()); }));
    // Nothing of the stopped passes was pictured.
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(library.thumbnailStore.hasCached(items[i].id())) << i;
}

} // namespace
} // namespace vt

namespace vt {
namespace {

TEST(WarmPassesTest, AStopEndsTheWholePassAndFinishesItsProgressAtWhatWasDone)
{
    test::TempFolder folder;
    ImageLibrary library;
    CatalogPictures pictures(library);
    WarmPasses& passes = pictures.warmPasses();
    QList<ImageAsset> items;
    for (int i = 0; i < 20; ++i)
        items << itemAt(photo(folder, QStringLiteral("w%1.jpg").arg(i)));
    library.assets.set(items);
    passes.warmAllThumbnails();
    ASSERT_EQ(passes.sweepRunning(), 1);
    passes.stopPicturePasses();
    EXPECT_EQ(passes.sweepRunning(), 0);
    EXPECT_FALSE(library.thumbnailsLoading);
    EXPECT_FALSE(library.thumbnailProgress->loading.get());
    EXPECT_EQ(library.thumbnailProgress->total.get(), 20);
    EXPECT_LT(library.thumbnailProgress->done.get(), 20);
    // Results still under way are not stored.
    const int storedAtStop = int(std::count_if(items.cbegin(), items.cend(),
        [&](const ImageAsset& item) { return library.thumbnailStore.hasCached(item.id()); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(test::waitUntil([] { return ThumbnailService::shared().active() == 0; }));
    QCoreApplication::processEvents();
    const int storedLater = int(std::count_if(items.cbegin(), items.cend(),
        [&](const ImageAsset& item) { return library.thumbnailStore.hasCached(item.id()); }));
    EXPECT_EQ(storedLater, storedAtStop);
}

TEST(WarmPassesTest, TheWholePassOfAnAddTalliesWherePicturesCameFrom)
{
    // Put in before this process's first picture is made.
    ThumbnailService::shared().maker = [](const ThumbnailService::Request& request, bool*) {
        ThumbnailService::Result made;
        made.data = "picture";
        made.ext = "jpg";
        made.source.outcome = request.path.endsWith("used.jpg") ? PreviewSource::Outcome::used
                                                                : PreviewSource::Outcome::noneStored;
        return std::optional<ThumbnailService::Result>(made);
    };
    ImageLibrary library;
    CatalogPictures pictures(library);
    library.assets.set({ itemAt("/net/a.jpg"), itemAt("/net/b.jpg"), itemAt("/net/used.jpg") });
    library.setAddStage(AddStage::finding);
    pictures.warmPasses().warmAllThumbnails();
    ASSERT_TRUE(test::waitUntil([&] { return !library.thumbnailProgress->loading.get(); }));
    EXPECT_EQ(pictures.firstPassTally().counts,
        (QHash<QString, int> { { "none stored", 2 }, { "stored preview used", 1 } }));
    const QStringList lines = pictures.takeFirstPassLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], "VT-FIRSTPASS 3 photo(s) on network drives: stored preview used 1, none stored 2");
    EXPECT_TRUE(pictures.firstPassTally().isEmpty());

    // Outside an add the pass tallies nothing.
    library.setAddStage(AddStage::none);
    library.assets.set({ itemAt("/net/c.jpg") });
    pictures.warmPasses().warmAllThumbnails();
    ASSERT_TRUE(test::waitUntil([&] { return !library.thumbnailProgress->loading.get(); }));
    EXPECT_TRUE(library.thumbnailStore.hasCached(library.assets->first().id()));
    EXPECT_TRUE(pictures.firstPassTally().isEmpty());
}

} // namespace
} // namespace vt
