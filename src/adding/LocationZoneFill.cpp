#include "adding/LocationZoneFill.h"

#include "capture/GPSFacts.h"
#include "capture/GPSTrust.h"
#include "library/AssetMetadata.h"
#include "library/ExtendedMetadata.h"
#include "platform/InParts.h"
#include "timezones/TimeZoneData.h"
#include "timezones/TimeZoneMap.h"

#include <atomic>
#include <vector>

namespace vt::LocationZoneFill {

namespace {
// Fewer lookups than this per thread are made on the calling thread.
constexpr qsizetype kLookupsPerThread = 2048;
constexpr qsizetype kChosenPerThread = 8192;
} // namespace

bool wanted(const ExtendedMetadata& record, const QString& version, const GPSTrust& trust)
{
    return record.locationZoneMap() != version && GPSFacts::gpsPositionValid(record, trust);
}

void lookUp(const std::shared_ptr<const TimeZoneMap>& map, Places places, qsizetype count,
    const std::function<std::pair<double, double>(qsizetype)>& position,
    const std::function<void(qsizetype, const QString&)>& found)
{
    TimeZoneData& data = TimeZoneData::shared();
    inParts(count, kLookupsPerThread, [&](qsizetype from, qsizetype to) {
        const bool cached = places == Places::cached && data.inUseHere().map == map;
        // One reader a part: each lookup of the map's own took its grid anew.
        const TimeZoneMap::Reader reader(*map);
        for (qsizetype i = from; i < to; ++i) {
            const auto [latitude, longitude] = position(i);
            const std::optional<QString> zone
                = cached ? data.zone(latitude, longitude, reader) : reader.zone(latitude, longitude);
            found(i, zone.value_or(QString()));
        }
    });
}

qsizetype fillRead(qsizetype count, const std::function<std::optional<AssetMetadata>&(qsizetype)>& metadataAt)
{
    const TimeZoneData::InUse inUse = TimeZoneData::shared().inUse();
    if (!inUse.mapInfo || !inUse.map)
        return 0;
    const QString version = inUse.mapInfo->version;
    const std::shared_ptr<const GPSTrust> trust = GPSTrust::shared().snapshot();
    // Chosen on several threads too: judging a position costs about as much as looking it up.
    std::vector<char> chosen(std::size_t(count), 0);
    inParts(count, kChosenPerThread, [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const std::optional<AssetMetadata>& metadata = metadataAt(i);
            chosen[std::size_t(i)] = metadata && metadata->extendedMetadata
                && wanted(*metadata->extendedMetadata, version, *trust);
        }
    });
    std::vector<qsizetype> places;
    for (qsizetype i = 0; i < count; ++i)
        if (chosen[std::size_t(i)])
            places.push_back(i);
    if (places.empty())
        return 0;
    lookUp(
        inUse.map, Places::mapOnly, qsizetype(places.size()),
        [&](qsizetype i) {
            const ExtendedMetadata& record = *metadataAt(places[std::size_t(i)])->extendedMetadata;
            return std::pair(record.latitude().value_or(0), record.longitude().value_or(0));
        },
        [&](qsizetype i, const QString& zone) {
            // Each record is still its reader's alone: it grows where it is.
            ExtendedMetadata& record = metadataAt(places[std::size_t(i)])->extendedMetadata.edit();
            record.setLocationZone(zone);
            record.setLocationZoneMap(version);
        });
    return qsizetype(places.size());
}

} // namespace vt::LocationZoneFill
