#include "previews/WarmPasses.h"

#include "library/ImageLibrary.h"
#include "platform/WorkTier.h"
#include "previews/AbsentFolders.h"
#include "previews/CatalogPictures.h"
#include "previews/ThumbnailService.h"
#include "support/ReplacedMaker.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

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

// What the picture maker was asked for, in order; a path in `held` waits in the
// maker until its gate opens.
struct Asks {
    std::mutex lock;
    std::condition_variable opened;
    QStringList paths;
    QSet<QString> held;

    QStringList taken()
    {
        std::lock_guard guard(lock);
        return paths;
    }
    int count(const QString& path) { return int(taken().count(path)); }
    void release(const QString& path)
    {
        {
            std::lock_guard guard(lock);
            held.remove(path);
        }
        opened.notify_all();
    }
};

// Makes every picture asked for, noting the ask.
ThumbnailService::Maker noting(const std::shared_ptr<Asks>& asks)
{
    return [asks](const ThumbnailService::Request& request, bool*) {
        std::unique_lock guard(asks->lock);
        asks->paths << request.path;
        asks->opened.wait(guard, [&] { return !asks->held.contains(request.path); });
        ThumbnailService::Result made;
        made.data = "picture";
        made.ext = "jpg";
        return std::optional<ThumbnailService::Result>(made);
    };
}

// The pass's looks at folders wait until the gate's "look" is released.
std::shared_ptr<Asks> heldLook(CatalogPictures& pictures)
{
    auto gate = std::make_shared<Asks>();
    gate->held.insert(QStringLiteral("look"));
    pictures.seams.folderThere = [gate](const QString& at) {
        std::unique_lock guard(gate->lock);
        gate->opened.wait(guard, [&] { return !gate->held.contains(QStringLiteral("look")); });
        return AbsentFolders::thereOnDisk(at);
    };
    return gate;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Missing, replaced, in the Trash, on a drive that is not connected or on one
// known not to answer: the passes ask for no picture, and do not weigh the
// item's tries (which would look up its file's stamp). Once the file state says
// the files are usable again, they are asked for, also after tries given up
// while the file could not be examined.
TEST(WarmPassesTest, FilesThatCannotBeReachedAreNotAskedForUntilTheyComeBack)
{
    auto asks = std::make_shared<Asks>();
    const test::ReplacedMaker maker(noting(asks));
    test::TempFolder folder;
    ImageLibrary library;
    CatalogPictures pictures(library);
    // Only what the library knows decides here.
    pictures.seams.folderThere = [](const QString&) { return true; };
    pictures.seams.driveKnownUnreachable
        = [](const QString& path) { return path.startsWith("/media/u/Gone/"); };
    const ImageAsset usable = itemAt(folder.file("usable.jpg"));
    const ImageAsset missing = itemAt(folder.file("missing.jpg"));
    // Given up on before, and missing since.
    ImageAsset marked = itemAt(folder.file("marked.jpg"));
    marked.setNoPicture(FileStamp { 1000.5, 1234 });
    const ImageAsset replaced = itemAt(folder.file("replaced.jpg"));
    const ImageAsset trashed = itemAt(folder.file("trashed.jpg"));
    const ImageAsset offline = itemAt(folder.file("offline.jpg"));
    const ImageAsset silent(QUuid::createUuid(), "/media/u/Gone/silent.jpg", "jpg", std::nullopt,
        QStringLiteral("/media/u/Gone"), MediaKind::image);
    library.assets.set({ usable, missing, marked, replaced, trashed, offline, silent });
    library.missingIDs.set({ missing.id(), marked.id() });
    library.changedIDs.set({ replaced.id() });
    library.fileNotes.set(
        { { trashed.id(), FileNote::inTrash() }, { offline.id(), FileNote::offline("Archive") } });
    // Given up while the file could not be examined: no stamp.
    library.thumbnailFailures.insert(
        offline.id(), ThumbnailFailure { 3, QDateTime::currentDateTimeUtc(), {} });

    pictures.warmPasses().warmAllThumbnails();
    ASSERT_TRUE(test::waitUntil([&] { return !library.thumbnailProgress->loading.get(); }));
    EXPECT_EQ(asks->taken(), QStringList { usable.path() });
    EXPECT_EQ(library.thumbnailProgress->done.get(), 7);
    EXPECT_FALSE(library.thumbnailFailures.contains(marked.id()));
    EXPECT_FALSE(library.cantShowIDs->contains(marked.id()));

    // The missing file, the one in the Trash and the drive are back.
    library.missingIDs.set({ marked.id() });
    library.fileNotes.set({});
    ASSERT_TRUE(test::waitUntil([&] {
        return library.thumbnailStore.hasCached(missing.id())
            && library.thumbnailStore.hasCached(trashed.id())
            && library.thumbnailStore.hasCached(offline.id());
    }));
    EXPECT_TRUE(test::waitUntil([] { return ThumbnailService::shared().active() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(
        sorted(asks->taken()), sorted({ usable.path(), missing.path(), trashed.path(), offline.path() }));
    EXPECT_FALSE(library.thumbnailStore.hasCached(replaced.id()));
    EXPECT_FALSE(library.thumbnailStore.hasCached(silent.id()));
    EXPECT_FALSE(library.thumbnailFailures.contains(marked.id()));
    // Pictured as a batch: no progress of its own.
    EXPECT_FALSE(library.thumbnailProgress->loading.get());
}

// Before the file state is known, a file whose folder is not there is not
// asked for; each folder is looked at once, not each file, by the
// whole-catalog pass and by a batch.
TEST(WarmPassesTest, FilesInFoldersThatAreNotThereAreNotAskedForAndEachFolderIsLookedAtOnce)
{
    auto asks = std::make_shared<Asks>();
    const test::ReplacedMaker maker(noting(asks));
    test::TempFolder folder;
    ImageLibrary library;
    CatalogPictures pictures(library);
    auto looked = std::make_shared<Asks>();
    pictures.seams.folderThere = [looked](const QString& at) {
        std::lock_guard guard(looked->lock);
        looked->paths << at;
        return AbsentFolders::thereOnDisk(at);
    };
    QList<ImageAsset> items;
    // Sorted by name, the folders take turns.
    for (int i = 0; i < 1000; ++i)
        items << itemAt(folder.file(QStringLiteral("gone/%1/p%2.jpg").arg(2015 + i % 2).arg(i)));
    for (int i = 0; i < 3; ++i)
        items << itemAt(folder.file(QStringLiteral("here%1.jpg").arg(i)));
    library.assets.set(items);

    pictures.warmPasses().warmAllThumbnails();
    ASSERT_TRUE(test::waitUntil([&] { return !library.thumbnailProgress->loading.get(); }));
    EXPECT_EQ(library.thumbnailProgress->done.get(), 1003);
    EXPECT_EQ(sorted(asks->taken()), sorted({ items[1000].path(), items[1001].path(), items[1002].path() }));
    EXPECT_EQ(sorted(looked->taken()),
        sorted({ folder.file("gone/2015"), folder.file("gone/2016"), folder.path() }));

    const ImageAsset added = itemAt(folder.file("added.jpg"));
    library.assets.set(items + QList<ImageAsset> { added });
    ImageLibrary::IDSet batch { added.id() };
    for (int i = 0; i < 1000; ++i)
        batch.insert(items[i].id());
    pictures.seams.onNetworkDrive = [](const QString&) { return false; };
    pictures.warmPasses().warmNewlyAdded(batch);
    ASSERT_TRUE(test::waitUntil([&] { return library.thumbnailStore.hasCached(added.id()); }));
    EXPECT_EQ(asks->taken().mid(3), QStringList { added.path() });
    EXPECT_EQ(looked->taken().size(), 6);
}

// A catalog whose files are all known missing is passed over a part a turn,
// and its progress still reaches the total.
TEST(WarmPassesTest, UnreachableItemsArePassedOverAPartATurn)
{
    auto asks = std::make_shared<Asks>();
    const test::ReplacedMaker maker(noting(asks));
    test::TempFolder folder;
    ImageLibrary library;
    CatalogPictures pictures(library);
    QList<ImageAsset> items;
    ImageLibrary::IDSet missing;
    for (int i = 0; i < 20000; ++i) {
        items << itemAt(folder.file(QStringLiteral("p%1.jpg").arg(i)));
        missing.insert(items.last().id());
    }
    library.assets.set(items);
    library.missingIDs.set(missing);

    pictures.warmPasses().warmAllThumbnails();
    EXPECT_GT(library.thumbnailProgress->done.get(), 0);
    EXPECT_LT(library.thumbnailProgress->done.get(), 20000);
    ASSERT_TRUE(test::waitUntil([&] { return !library.thumbnailProgress->loading.get(); }));
    EXPECT_EQ(library.thumbnailProgress->done.get(), 20000);
    EXPECT_TRUE(asks->taken().isEmpty());
}

// A file that comes back while the whole-catalog pass runs is asked for once:
// the pass reaching it while the batch of files back has it under way passes it over.
TEST(WarmPassesTest, AFileBackWhileTheWholePassRunsIsAskedForOnce)
{
    auto asks = std::make_shared<Asks>();
    const test::ReplacedMaker maker(noting(asks));
    test::TempFolder folder;
    ImageLibrary library;
    CatalogPictures pictures(library);
    pictures.seams.folderThere = [](const QString&) { return true; };
    pictures.seams.onNetworkDrive = [](const QString&) { return false; };
    QList<ImageAsset> items;
    for (int i = 0; i < 4; ++i)
        items << itemAt(folder.file(QStringLiteral("u%1.jpg").arg(i)));
    const ImageAsset back = itemAt(folder.file("back.jpg"));
    items << back;
    library.assets.set(items);
    library.missingIDs.set({ back.id() });
    {
        std::lock_guard guard(asks->lock);
        for (const ImageAsset& item : items)
            asks->held.insert(item.path());
    }
    struct OpenAtTheEnd {
        std::shared_ptr<Asks> asks;
        QStringList paths;
        ~OpenAtTheEnd()
        {
            for (const QString& path : paths)
                asks->release(path);
        }
    } openAtTheEnd { asks,
        { items[0].path(), items[1].path(), items[2].path(), items[3].path(), back.path() } };

    pictures.warmPasses().warmAllThumbnails();
    ASSERT_TRUE(test::waitUntil([&] { return asks->taken().size() == 4; }));
    library.missingIDs.set({});
    ASSERT_TRUE(test::waitUntil([&] { return asks->count(back.path()) == 1; }));
    for (int i = 0; i < 4; ++i)
        asks->release(items[i].path());
    ASSERT_TRUE(test::waitUntil(
        [&] { return pictures.warmPasses().sweepRunning() == 0 || asks->count(back.path()) > 1; }));
    EXPECT_EQ(asks->count(back.path()), 1);
    EXPECT_EQ(pictures.warmPasses().sweepRunning(), 0);
    EXPECT_EQ(library.thumbnailProgress->done.get(), 5);
    asks->release(back.path());
    ASSERT_TRUE(test::waitUntil([&] { return library.thumbnailStore.hasCached(back.id()); }));
    EXPECT_EQ(asks->count(back.path()), 1);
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

// The whole pass takes up the library's list when a change kept every item at
// its place (a catch-up's slice): its own copy would keep each replaced item
// alive to its end. A list in another order is not taken up: the pass would
// skip or repeat items.
TEST(WarmPassesTest, TheWholePassFollowsChangesMadeInPlaceOnly)
{
    auto asks = std::make_shared<Asks>();
    const test::ReplacedMaker maker(noting(asks));
    test::TempFolder folder;
    QList<ImageAsset> items;
    // In a folder that is not there: passed over a part a turn once it is looked at.
    for (int i = 0; i < 20000; ++i)
        items << itemAt(folder.file(QStringLiteral("gone/p%1.jpg").arg(i)));
    for (const bool inPlace : { true, false }) {
        SCOPED_TRACE(inPlace ? "the same items at their places" : "two items changed places");
        ImageLibrary library;
        CatalogPictures pictures(library);
        const std::shared_ptr<Asks> gate = heldLook(pictures);
        library.assets.set(items);
        pictures.warmPasses().warmAllThumbnails();
        const quint64 started = library.assets.revision();
        ASSERT_EQ(pictures.warmPasses().wholePassListRevision(), started);

        ImageLibrary::Items changed = items;
        if (inPlace)
            changed[7].setLabel(LabelColor::green);
        else
            changed.swapItemsAt(3, 4);
        library.assets.set(changed);
        // What the pass goes through as it first passes items over.
        std::optional<quint64> followed;
        const Subscription watch = library.thumbnailProgress->done.subscribe(
            [&](int done) {
                if (done > 0 && !followed)
                    followed = pictures.warmPasses().wholePassListRevision();
            },
            Published<int>::Start::skipCurrentValue);
        gate->release(QStringLiteral("look"));
        ASSERT_TRUE(test::waitUntil([&] { return followed.has_value(); }));
        EXPECT_EQ(*followed, inPlace ? library.assets.revision() : started);
        pictures.warmPasses().stopPicturePasses();
    }
    EXPECT_TRUE(asks->taken().isEmpty());
}

// An item changed in place from a folder that is not there to a file that is
// is asked for: its folder is found again, whether it changed while the
// folders were looked at or after.
TEST(WarmPassesTest, AnItemChangedInPlaceOutOfAFolderThatIsNotThereIsAskedFor)
{
    test::TempFolder folder;
    QList<ImageAsset> items;
    // Their pictures wait in the maker while the change is made after the look.
    for (int i = 0; i < 4; ++i)
        items << itemAt(photo(folder, QStringLiteral("here%1.jpg").arg(i)));
    for (int i = 0; i < 20000; ++i)
        items << itemAt(folder.file(QStringLiteral("gone/p%1.jpg").arg(i)));
    const qsizetype movedAt = 4 + 7;
    const QString back = photo(folder, QStringLiteral("back.jpg"));
    ImageLibrary::Items changed = items;
    changed[movedAt] = ImageAsset(items[movedAt].id(), back, QStringLiteral("jpg"));
    for (const bool afterTheLook : { false, true }) {
        SCOPED_TRACE(afterTheLook ? "changed after the look" : "changed while the folders are looked at");
        auto asks = std::make_shared<Asks>();
        const test::ReplacedMaker maker(noting(asks));
        ImageLibrary library;
        CatalogPictures pictures(library);
        const std::shared_ptr<Asks> gate = heldLook(pictures);
        if (afterTheLook)
            for (int i = 0; i < 4; ++i)
                asks->held.insert(items[i].path());
        library.assets.set(items);
        pictures.warmPasses().warmAllThumbnails();
        if (afterTheLook) {
            gate->release(QStringLiteral("look"));
            // The pass stops at the pictures under way, before the moved item.
            ASSERT_TRUE(test::waitUntil([&] { return !asks->taken().isEmpty(); }));
            library.assets.set(changed);
            for (int i = 0; i < 4; ++i)
                asks->release(items[i].path());
        } else {
            library.assets.set(changed);
            gate->release(QStringLiteral("look"));
        }
        ASSERT_TRUE(test::waitUntil([&] { return !library.thumbnailProgress->loading.get(); }));
        EXPECT_EQ(library.thumbnailProgress->done.get(), items.size());
        EXPECT_TRUE(asks->taken().contains(back));
        EXPECT_TRUE(library.thumbnailStore.hasCached(items[movedAt].id()));
        EXPECT_EQ(asks->taken().size(), 5);
    }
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
    // Given back at the end, so that a test after it gets the real pictures.
    const test::ReplacedMaker maker([](const ThumbnailService::Request& request, bool*) {
        ThumbnailService::Result made;
        made.data = "picture";
        made.ext = "jpg";
        made.source.outcome = request.path.endsWith("used.jpg") ? PreviewSource::Outcome::used
                                                                : PreviewSource::Outcome::noneStored;
        return std::optional<ThumbnailService::Result>(made);
    });
    // The maker makes every picture; the folder is there.
    test::TempFolder folder;
    ImageLibrary library;
    CatalogPictures pictures(library);
    library.assets.set(
        { itemAt(folder.file("a.jpg")), itemAt(folder.file("b.jpg")), itemAt(folder.file("used.jpg")) });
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
    library.assets.set({ itemAt(folder.file("c.jpg")) });
    pictures.warmPasses().warmAllThumbnails();
    ASSERT_TRUE(test::waitUntil([&] { return !library.thumbnailProgress->loading.get(); }));
    EXPECT_TRUE(library.thumbnailStore.hasCached(library.assets->first().id()));
    EXPECT_TRUE(pictures.firstPassTally().isEmpty());
}

} // namespace
} // namespace vt
