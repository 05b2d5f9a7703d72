#include "capture/CaptureDates.h"
#include "catalog/Catalog.h"
#include "catalog/Plistlib.h"
#include "library/ImageLibrary.h"
#include "platform/WorkPool.h"
#include "support/TestSupport.h"
#include "timezones/TimeZoneData.h"
#include "timezones/TimeZoneDataFixtures.h"
#include "timezones/TimeZoneMap.h"

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace vt {
namespace {

// A catalog saved by an older version, written by another program: a picture
// whose capture dates predate the versioned reader, a movie whose UTC clock
// was kept as a local wall clock, a trusted position without a zone, and a
// drone picture whose GPS verdict came from the older rule.
const char* const kOldCatalog = R"PY(
import datetime, os, plistlib, sys
package, folder = sys.argv[1], sys.argv[2]
os.makedirs(package, exist_ok=True)
def tile(uid, name, ext, kind=None):
    for k in ('keywords', 'creator', 'people', 'supplementalCategories', 'scenes', 'subjectCodes'):
        ext.setdefault(k, [])
    t = {'id': uid, 'path': os.path.join(folder, name),
         'metadata': {'sizeBytes': os.path.getsize(os.path.join(folder, name))
                                   if os.path.exists(os.path.join(folder, name)) else 10,
                      'typeDescription': 'file', 'pixelWidth': 16, 'pixelHeight': 16,
                      'extendedMetadata': ext}}
    if kind:
        t['mediaKind'] = kind
    return t
tiles = [
    tile('11111111-1111-4111-8111-111111111111', 'dated.jpg',
         {'captureDate': datetime.datetime(2021, 3, 4, 4, 6, 7), 'captureClock': '2021:03:04 04:06:07'}),
    tile('22222222-2222-4222-8222-222222222222', 'clip.mov',
         {'captureClock': '2023:05:06 09:08:09', 'captureOffset': '+02:00',
          'captureSource': 'QuickTime CreateDate (UTC)', 'captureDatesVersion': 1,
          'rawDates': {'QuickTime:CreateDate': '2023-05-06T07:08:09Z', 'VT:ZoneWhenRead': 'Europe/Paris'}},
         'video'),
    tile('33333333-3333-4333-8333-333333333333', 'paris.jpg',
         {'latitude': 48.8566, 'longitude': 2.3522, 'captureDatesVersion': 1}),
    tile('44444444-4444-4444-8444-444444444444', 'drone.jpg',
         {'latitude': 46.5, 'longitude': 7.5, 'make': 'DJI', 'gpsFixInvalid': False,
          'captureDatesVersion': 1}),
]
catalog = {'schemaVersion': 10, 'formatVersion': 1, 'accessRoots': [], 'tiles': tiles,
           'sortFieldRaw': 'name', 'sortAscending': True, 'viewModeRaw': 'grid'}
with open(os.path.join(package, 'catalog.plist'), 'wb') as f:
    f.write(plistlib.dumps(catalog, fmt=plistlib.FMT_BINARY))
)PY";

class OldCatalogCatchUpTest : public ::testing::Test {
protected:
    QString picture(const QString& name, const QStringList& tags)
    {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        const QString path = m_folder.file(name);
        EXPECT_TRUE(image.save(path, "JPEG"));
        QProcess tool;
        tool.start(m_exiftool,
            QStringList { QStringLiteral("-q"), QStringLiteral("-overwrite_original") } << tags << path);
        EXPECT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        return path;
    }

    static const ExtendedMetadata* record(const Catalog& catalog, const char* id)
    {
        for (const ImageAsset& item : catalog.library().assets.get())
            if (item.id() == QUuid::fromString(QLatin1String(id)))
                return item.extendedMetadata();
        return nullptr;
    }

    // Writes the old catalog, puts a boundary map whose only zone is around
    // Paris in use as `version`, and opens the catalog; null when it did not open.
    std::unique_ptr<Catalog> openOld(const QString& version, std::shared_ptr<const TimeZoneMap>* used = nullptr)
    {
        const QString package = m_folder.file(QStringLiteral("Old.vantorelle"));
        test::runPython(QString::fromLatin1(kOldCatalog), { package, m_folder.path() });
        static const QByteArray bytes = test::mapBytes({ { QStringLiteral("Europe/Paris"), 48.85, 2.35 } });
        const std::shared_ptr<const TimeZoneMap> map = TimeZoneMap::fromData(bytes);
        EXPECT_TRUE(map);
        if (used)
            *used = map;
        TimeZoneData& zones = TimeZoneData::shared();
        zones.loadIfNeeded();
        zones.use(map, { version, QStringLiteral("2024-01-01"), QStringLiteral("test"),
                           TimeZoneData::MapSource::builtIn });
        const Catalog::Preread preread = Catalog::preread(package);
        EXPECT_TRUE(preread.wrapper);
        if (!preread.wrapper)
            return nullptr;
        return Catalog::openPreread(preread, std::nullopt);
    }

    test::TempFolder m_folder;
    QString m_exiftool = test::findTool(QStringLiteral("exiftool"));
};

TEST_F(OldCatalogCatchUpTest, OpeningBringsEveryOlderRecordUpToDate)
{
    if (m_exiftool.isEmpty() || test::findTool(QStringLiteral("python3")).isEmpty())
        GTEST_SKIP() << "exiftool or python3 is not installed";
    picture(QStringLiteral("dated.jpg"),
        { QStringLiteral("-DateTimeOriginal=2021:03:04 05:06:07"),
            QStringLiteral("-OffsetTimeOriginal=+01:00") });
    picture(QStringLiteral("paris.jpg"), {});
    picture(QStringLiteral("drone.jpg"),
        { QStringLiteral("-Make=DJI"), QStringLiteral("-GPSLatitude=46.5"),
            QStringLiteral("-GPSLatitudeRef=N"), QStringLiteral("-GPSLongitude=7.5"),
            QStringLiteral("-GPSLongitudeRef=E"), QStringLiteral("-GPSStatus#=V") });
    auto catalog = openOld(QStringLiteral("map-7"));
    ASSERT_TRUE(catalog);
    ASSERT_EQ(catalog->library().assets->size(), 4);

    auto caughtUp = [&] {
        const ExtendedMetadata* dated = record(*catalog, "11111111-1111-4111-8111-111111111111");
        const ExtendedMetadata* paris = record(*catalog, "33333333-3333-4333-8333-333333333333");
        const ExtendedMetadata* drone = record(*catalog, "44444444-4444-4444-8444-444444444444");
        return dated && dated->captureDatesVersion() && paris && paris->locationZoneMap() && drone
            && drone->gpsVerdictRule();
    };
    ASSERT_TRUE(test::waitUntil(caughtUp));
    vt::WorkPool::shared()->waitForDone();
    QCoreApplication::processEvents();

    const ExtendedMetadata* dated = record(*catalog, "11111111-1111-4111-8111-111111111111");
    EXPECT_GE(dated->captureDatesVersion().value_or(0), 1);
    // Read again from the file: its own clock and offset, no longer the
    // stored clock of the older reader.
    EXPECT_EQ(dated->captureClock(), QStringLiteral("2021:03:04 05:06:07"));
    EXPECT_EQ(dated->captureOffset(), QStringLiteral("+01:00"));
    EXPECT_EQ(dated->captureSource(), CaptureDates::kExifOriginal);

    const ExtendedMetadata* movie = record(*catalog, "22222222-2222-4222-8222-222222222222");
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->captureClock(), QStringLiteral("2023:05:06 07:08:09"));
    EXPECT_EQ(movie->captureClockIsUTC(), true);
    EXPECT_FALSE(movie->captureOffset());

    const ExtendedMetadata* paris = record(*catalog, "33333333-3333-4333-8333-333333333333");
    EXPECT_EQ(paris->locationZone(), QStringLiteral("Europe/Paris"));
    EXPECT_EQ(paris->locationZoneMap(), QStringLiteral("map-7"));

    const ExtendedMetadata* drone = record(*catalog, "44444444-4444-4444-8444-444444444444");
    EXPECT_EQ(drone->gpsVerdictRule(), 2);
    EXPECT_EQ(drone->gpsFixInvalid(), true);
    EXPECT_EQ(drone->gpsFixFlagSource(), QStringLiteral("GPSStatus V"));
}

// The zone lookups of the opening make the map's grid for every position; it
// goes once the work after the opening has ended, and the zones stay.
TEST_F(OldCatalogCatchUpTest, TheZoneGridGoesOnceTheWorkAfterOpeningHasEnded)
{
    if (test::findTool(QStringLiteral("python3")).isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    std::shared_ptr<const TimeZoneMap> map;
    auto catalog = openOld(QStringLiteral("map-8"), &map);
    ASSERT_TRUE(catalog && map);
    ASSERT_TRUE(test::waitUntil([&] {
        const ExtendedMetadata* paris = record(*catalog, "33333333-3333-4333-8333-333333333333");
        return paris && paris->locationZoneMap() == QStringLiteral("map-8");
    }));
    EXPECT_TRUE(test::waitUntil([&] { return map->decodedPolygons() == 0; }));
    EXPECT_EQ(record(*catalog, "33333333-3333-4333-8333-333333333333")->locationZone(),
        QStringLiteral("Europe/Paris"));
}

// A position read without its zone has it once the catalog is read, before the
// items are made: the item keeps the one record it was made with, and the zone
// reaches the package with the next quiet write.
TEST_F(OldCatalogCatchUpTest, TheZonesComeWithTheRecordsRead)
{
    if (test::findTool(QStringLiteral("python3")).isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    auto catalog = openOld(QStringLiteral("map-9"));
    ASSERT_TRUE(catalog);
    const QUuid parisID = QUuid::fromString(QLatin1String("33333333-3333-4333-8333-333333333333"));
    const auto paris = [&]() -> std::optional<ImageAsset> {
        for (const ImageAsset& item : catalog->library().assets.get())
            if (item.id() == parisID)
                return item;
        return std::nullopt;
    };
    // No turn of the event loop yet: no pass after the opening has run.
    const std::optional<ImageAsset> opened = paris();
    ASSERT_TRUE(opened && opened->extendedMetadata());
    EXPECT_EQ(opened->extendedMetadata()->locationZone(), QStringLiteral("Europe/Paris"));
    EXPECT_EQ(opened->extendedMetadata()->locationZoneMap(), QStringLiteral("map-9"));

    ASSERT_TRUE(test::waitUntil([&] { return catalog->quietDirty(); }));
    vt::WorkPool::shared()->waitForDone();
    QCoreApplication::processEvents();
    // The zone pass after the opening found nothing left to do.
    const std::optional<ImageAsset> later = paris();
    ASSERT_TRUE(later);
    EXPECT_EQ(later->extendedMetadata()->locationZoneMap(), QStringLiteral("map-9"));
    EXPECT_TRUE(later->sharesValueWith(*opened));
}

} // namespace
} // namespace vt
