#include "catalog/CatalogWork.h"

#include "library/ImageLibrary.h"
#include "library/LibraryFixtures.h"
#include "platform/NotificationCenter.h"
#include "support/TestSupport.h"
#include "timezones/TimeZoneData.h"
#include "timezones/TimeZoneDataFixtures.h"
#include "timezones/TimeZoneMap.h"

#include <gtest/gtest.h>

#include <memory>

namespace vt {
namespace {

TEST(CatalogWorkTest, TheLibraryHandsLongWorkToTheCatalogsWorkWhileItExists)
{
    ImageLibrary library;
    auto run = std::make_shared<FileWorkRun>(2);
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
    TimeZoneData& zones = TimeZoneData::shared();
    zones.loadIfNeeded();
    zones.use(TimeZoneMap::fromData(map),
        { QStringLiteral("map-3"), QStringLiteral("2024-01-01"), QStringLiteral("test"),
            TimeZoneData::MapSource::builtIn });

    ImageLibrary library;
    CatalogWork work(library);
    const ImageAsset paris
        = test::readItem(QStringLiteral("/photos/paris.jpg"), MediaKind::image, [](ExtendedMetadata& e) {
              e.setLatitude(48.8566);
              e.setLongitude(2.3522);
          });
    library.assets.set({ paris });

    NotificationCenter::shared().post(TimeZoneData::changed, {}, nullptr);
    ASSERT_TRUE(test::waitUntil([&] {
        const ExtendedMetadata* e = test::itemOf(library, paris.id()).extendedMetadata();
        return e && e->locationZoneMap() == QStringLiteral("map-3");
    }));
    EXPECT_EQ(
        test::itemOf(library, paris.id()).extendedMetadata()->locationZone(), QStringLiteral("Europe/Paris"));
}

} // namespace
} // namespace vt
