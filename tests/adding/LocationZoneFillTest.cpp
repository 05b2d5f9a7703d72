#include "adding/LocationZoneFill.h"

#include "catalog/CatalogTile.h"
#include "library/AssetMetadata.h"
#include "library/ExtendedMetadata.h"
#include "timezones/TimeZoneData.h"
#include "timezones/TimeZoneDataFixtures.h"
#include "timezones/TimeZoneMap.h"

#include <gtest/gtest.h>

#include <optional>

namespace vt {
namespace {

qsizetype fillRead(QList<CatalogTile>& tiles)
{
    CatalogTile* const out = tiles.data();
    return LocationZoneFill::fillRead(
        tiles.size(), [out](qsizetype i) -> std::optional<AssetMetadata>& { return out[i].metadata; });
}

// Puts a boundary map in use whose only zone is a square around Paris.
void useParisMap(const QString& version)
{
    static const QByteArray bytes = test::mapBytes({ { QStringLiteral("Europe/Paris"), 48.85, 2.35 } });
    TimeZoneData& data = TimeZoneData::shared();
    data.loadIfNeeded();
    data.use(TimeZoneMap::fromData(bytes),
        { version, QStringLiteral("2024-01-01"), QStringLiteral("test"), TimeZoneData::MapSource::builtIn });
}

struct Case {
    const char* name;
    std::optional<std::pair<double, double>> position;
    bool flaggedVoid;
    const char* zoneBefore; // with its map, or none
    const char* mapBefore;
    bool filled;
    const char* zoneAfter; // none: absent
};

CatalogTile tileOf(const Case& c)
{
    ExtendedMetadata record;
    record.setMake(QStringLiteral("Canon"));
    if (c.position) {
        record.setLatitude(c.position->first);
        record.setLongitude(c.position->second);
    }
    if (c.flaggedVoid)
        record.setGpsFixInvalid(true);
    if (c.zoneBefore) {
        record.setLocationZone(QString::fromLatin1(c.zoneBefore));
        record.setLocationZoneMap(QString::fromLatin1(c.mapBefore));
    }
    AssetMetadata metadata;
    metadata.extendedMetadata = record;
    CatalogTile tile;
    tile.id = QString::fromLatin1(c.name);
    tile.metadata = metadata;
    return tile;
}

// The records read from a file get the zone of the map in use where they
// want one, each in the record it was read into.
TEST(LocationZoneFillTest, TheRecordsReadGetTheZonesTheyWantWhereTheyAre)
{
    useParisMap(QStringLiteral("map-z"));
    const Case cases[] = {
        { "trusted position without a zone", std::pair(48.85, 2.35), false, nullptr, nullptr, true,
            "Europe/Paris" },
        { "position the map has no zone for", std::pair(10.0, 10.0), false, nullptr, nullptr, true, "" },
        { "zone of an older map", std::pair(48.85, 2.35), false, "Europe/Berlin", "map-y", true,
            "Europe/Paris" },
        { "zone of the map in use", std::pair(48.85, 2.35), false, "Europe/Berlin", "map-z", false,
            "Europe/Berlin" },
        { "no position", std::nullopt, false, nullptr, nullptr, false, nullptr },
        { "position flagged void", std::pair(48.85, 2.35), true, nullptr, nullptr, false, nullptr },
    };
    QList<CatalogTile> tiles;
    for (const Case& c : cases)
        tiles << tileOf(c);
    tiles << CatalogTile {}; // no record at all
    std::vector<const ExtendedMetadata*> before;
    for (const CatalogTile& tile : std::as_const(tiles))
        before.push_back(tile.metadata ? tile.metadata->extendedMetadata.get() : nullptr);

    qsizetype wanted = 0;
    for (const Case& c : cases)
        wanted += c.filled ? 1 : 0;
    EXPECT_EQ(fillRead(tiles), wanted);

    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const ExtendedMetadata* record = tiles.at(i).metadata->extendedMetadata.get();
        // No second record: the one read holds the zone.
        EXPECT_EQ(record, before[std::size_t(i)]);
        if (c.zoneAfter)
            EXPECT_EQ(record->locationZone(), QString::fromLatin1(c.zoneAfter));
        else
            EXPECT_FALSE(record->locationZone());
        if (c.filled)
            EXPECT_EQ(record->locationZoneMap(), QStringLiteral("map-z"));
        else
            EXPECT_EQ(record->locationZoneMap(),
                c.mapBefore ? std::optional(QString::fromLatin1(c.mapBefore)) : std::nullopt);
    }
    EXPECT_FALSE(tiles.last().metadata);
}

// Thousands of records are filled on several threads, each with its own answer.
TEST(LocationZoneFillTest, ManyRecordsEachGetTheirOwnZone)
{
    useParisMap(QStringLiteral("map-many"));
    QList<CatalogTile> tiles;
    for (int i = 0; i < 20000; ++i) {
        const bool paris = i % 2 == 0;
        tiles << tileOf({ "many", paris ? std::pair(48.85, 2.35) : std::pair(-30.0, 100.0), false, nullptr,
            nullptr, true, nullptr });
    }
    EXPECT_EQ(fillRead(tiles), 20000);
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ(tiles.at(i).metadata->extendedMetadata->locationZone(),
            i % 2 == 0 ? QStringLiteral("Europe/Paris") : QString())
            << i;
}

} // namespace
} // namespace vt
