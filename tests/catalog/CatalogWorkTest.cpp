/*
 * Runs an ImageLibrary with and without a CatalogWork built on it, to show which library calls the
 * work answers and what is left of them without it. The library is made first and the work second,
 * in some tests within an inner block, so that the work can end while the library lives on.
 * Replaced seams keep the embed run and the pictures away from real writes, picture making and
 * timers. The time zone data, the picture cache and the vocabulary are shared by the whole
 * process, so what a test puts there outlasts its library.
 */
#include "catalog/CatalogWork.h"

#include "embed/EmbedRun.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFixtures.h"
#include "library/Vocabulary.h"
#include "platform/NotificationCenter.h"
#include "previews/CatalogPictures.h"
#include "previews/PreviewSharpening.h"
#include "previews/ThumbnailCache.h"
#include "previews/WarmPasses.h"
#include "support/TestSupport.h"
#include "timezones/TimeZoneData.h"
#include "timezones/TimeZoneDataFixtures.h"
#include "timezones/TimeZoneMap.h"

#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace vt {
namespace {

// The library's embed entries reach the catalog's embed run while the work
// lives; once it is gone they answer at once with nothing embedded.
TEST(CatalogWorkTest, TheLibrarysEmbedEntriesHandOverToTheEmbedRun)
{
    ImageLibrary library;
    library.assets.set({ test::picture(QStringLiteral("a.jpg")) });
    const QUuid id = library.assets->first().id();
    // The rating is the change that waits to be embedded; it makes up the count of one expected
    // below.
    library.setRating(3, { id });
    {
        CatalogWork work(library);
        EmbedRun::Seams& seams = work.embedRun().seams;
        seams.batchMilliseconds = 20;
        seams.tickMilliseconds = 10;
        // An empty optional refuses nothing, so the run goes on to the write seam.
        seams.guard = [](const QString&) { return std::optional<Refusal>(); };
        // The seam shares ownership of the counter, and the count is atomic, so it may be raised
        // from another thread.
        auto writes = std::make_shared<std::atomic<int>>(0);
        seams.write = [writes](const QList<LabelEmbed::FieldEdit>&, const QString&) {
            ++*writes;
            return std::optional<LabelEmbed::EmbedResult>(
                LabelEmbed::EmbedResult { QDateTime::currentDateTimeUtc(), {}, false, true });
        };
        std::optional<ImageLibrary::EmbedOutcome> outcome;
        // The callback writes to a local by reference, so the wait below must see it called before
        // the block ends.
        library.embedAllPending([&](ImageLibrary::EmbedOutcome result) { outcome = std::move(result); });
        ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
        EXPECT_EQ(outcome->embedded, 1);
        EXPECT_EQ(writes->load(), 1);
        EXPECT_FALSE(library.hasPendingEmbeds());
    }

    // Rated again after the embed, the item is pending once more. With no work to take it over,
    // the answer must come within the call itself, which is why no wait stands before the
    // assertion, and the item stays pending.
    library.setRating(4, { id });
    std::optional<ImageLibrary::EmbedOutcome> outcome;
    library.embedAllPending([&](ImageLibrary::EmbedOutcome result) { outcome = std::move(result); });
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->embedded, 0);
    EXPECT_TRUE(outcome->failures.isEmpty());
    EXPECT_TRUE(library.hasPendingEmbeds());
}

TEST(CatalogWorkTest, TheLibraryHandsLongWorkToTheCatalogsWorkWhileItExists)
{
    ImageLibrary library;
    auto run = std::make_shared<FileWorkRun>(2);
    // The run is put straight into the library's list, so a long job counts as running without any
    // file being worked on.
    library.embedRuns << run;
    {
        CatalogWork work(library);
        EXPECT_TRUE(library.longJobRunning());
        library.stopLongJob(QStringLiteral("menu"));
        EXPECT_TRUE(run->stopRequested());
        EXPECT_TRUE(library.stopping.get());
    }
    // Gone with the work: nothing answers any more.
    EXPECT_FALSE(library.longJobRunning());
}

TEST(CatalogWorkTest, NewTimeZoneDataMakesTheCatchUpLookUpZonesAgain)
{
    static const QByteArray map = test::mapBytes({ { QStringLiteral("Europe/Paris"), 48.85, 2.35 } });
    // This replaces the zone data of the whole process by a map with one place, under the version
    // map-3 that the wait below looks for.
    TimeZoneData& zones = TimeZoneData::shared();
    zones.loadIfNeeded();
    zones.use(TimeZoneMap::fromData(map),
        { QStringLiteral("map-3"), QStringLiteral("2024-01-01"), QStringLiteral("test"),
            TimeZoneData::MapSource::builtIn });

    ImageLibrary library;
    CatalogWork work(library);
    const ImageAsset paris
        = test::readItem(QStringLiteral("/photos/paris.jpg"), MediaKind::image, [](ExtendedMetadata& e) {
              // Close to the map's only point at 48.85, 2.35, so the lookup has one possible
              // answer.
              e.setLatitude(48.8566);
              e.setLongitude(2.3522);
          });
    library.assets.set({ paris });

    NotificationCenter::shared().post(TimeZoneData::changed, {}, nullptr);
    ASSERT_TRUE(test::waitUntil([&] {
        // The item is fetched anew at each poll, because the catch-up changes the library's item
        // and not the local copy named paris.
        const ExtendedMetadata* e = test::itemOf(library, paris.id()).extendedMetadata();
        return e && e->locationZoneMap() == QStringLiteral("map-3");
    }));
    EXPECT_EQ(
        test::itemOf(library, paris.id()).extendedMetadata()->locationZone(), QStringLiteral("Europe/Paris"));
}

// The library's picture hand-overs reach the catalog's pictures while the
// catalog's work lives, and do nothing once it is gone.
TEST(CatalogWorkTest, TheLibrarysPictureHandOversReachTheCatalogsPictures)
{
    ImageLibrary library;
    const ImageAsset item(QUuid::createUuid(), QStringLiteral("/work/a.jpg"), QStringLiteral("jpg"));
    library.assets.set({ item });
    // With its picture stored beforehand, the item gives the warm pass nothing to generate.
    library.thumbnailStore.put(QByteArray("small"), QStringLiteral("jpg"), item.id(), true);
    const QString key = CatalogPictures::thumbnailCacheKey(item.path(), 256);
    {
        CatalogWork work(library);
        CatalogPictures& pictures = work.pictures();
        // Done is not called here, so no picture can arrive while the test runs.
        pictures.seams.generate = [](const QString&, ThumbnailService::Done) {
            return std::make_shared<std::atomic_bool>(false);
        };
        pictures.seams.driveKnownUnreachable = [](const QString&) { return false; };
        pictures.seams.scheduleStandInRemoval = [](int, std::function<void()>) {};

        library.sharpenPreviews();
        EXPECT_TRUE(pictures.sharpening().scheduled());
        library.stopSharpening(QStringLiteral("test"));
        EXPECT_FALSE(pictures.sharpening().scheduled());

        // The only item has its picture: the pass counts it and ends.
        library.warmAllThumbnails();
        EXPECT_EQ(library.thumbnailProgress->total.get(), 1);
        EXPECT_EQ(pictures.warmPasses().sweepRunning(), 0);

        ThumbnailCache::shared().insert(key, QImage(4, 4, QImage::Format_RGB32), 1);
        EXPECT_EQ(library.evictThumbnails(item.path(), true), 1);
        ThumbnailCache::shared().removeStandIn(key);
    }
    library.sharpenPreviews();
    EXPECT_FALSE(library.sharpenProgress.get());
    // The same entry as before, yet the eviction now counts 0 since no work carries it out. The
    // cache is shared, so the entry is taken out by hand afterwards.
    ThumbnailCache::shared().insert(key, QImage(4, 4, QImage::Format_RGB32), 1);
    EXPECT_EQ(library.evictThumbnails(item.path(), true), 0);
    ThumbnailCache::shared().remove(key);
}

// What the user types into a list field reaches the shared vocabulary of
// suggestions, and is saved with it.
TEST(CatalogWorkTest, TypedListValuesReachTheSharedVocabulary)
{
    test::TempFolder folder;
    // Set before the vocabulary is saved, so that its file lands in the temporary folder and not
    // in the user's own data.
    test::ScopedEnv data("XDG_DATA_HOME", folder.path().toUtf8());
    ImageLibrary library;
    CatalogWork work(library);
    ImageAsset asset(QUuid::createUuid(), QStringLiteral("/p/a.jpg"), QStringLiteral("jpg"));
    library.assets.set({ asset });
    EXPECT_TRUE(library.applyListItem(
        MetaField::people, ImageLibrary::ListItemChange::add(QStringLiteral("Zoë Quill")), { asset.id() }));
    // Lower-case letters find the capitalised name. The whole list is compared, so another
    // suggestion for the same letters would fail the test too.
    EXPECT_EQ(Vocabulary::shared().suggestions(MetaField::people, QStringLiteral("zo")),
        QStringList({ "Zoë Quill" }));
    Vocabulary::shared().saveAtQuit();
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("Vantorelle/Vocabulary.json"))));
}

} // namespace
} // namespace vt
