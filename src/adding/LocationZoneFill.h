#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vt {

class GPSTrust;
class TimeZoneMap;
struct AssetMetadata;
struct ExtendedMetadata;

// The zone each trusted position lies in, by the boundary map in use, kept in
// the record with the map's version.
namespace LocationZoneFill {

// Whether the record is to get the zone of the map of `version`: its position
// is trusted and its zone, if any, came from another map.
bool wanted(const ExtendedMetadata& record, const QString& version, const GPSTrust& trust);

// How a lookup treats the zone data's cache of places.
enum class Places {
    // While the map is the one in use, through the cache: the capture moments
    // looked up the same places there already.
    cached,
    // From the map alone: the records will hold their zones, which the capture
    // moments read rather than look up, and filling the cache cost more than
    // the lookups.
    mapOnly,
};

// Looks up `count` positions in `map`, in parts on several threads, each part
// with a reader of its own. `position(i)` gives the latitude and longitude,
// `found(i, zone)` takes the answer (an empty text where the map has none);
// both run on those threads.
void lookUp(const std::shared_ptr<const TimeZoneMap>& map, Places places, qsizetype count,
    const std::function<std::pair<double, double>(qsizetype)>& position,
    const std::function<void(qsizetype, const QString&)>& found);

// Gives the records just read the zones they want from the map in use, before
// any item is made of them: filled later, each such item got a second record
// and the first one stayed behind as a hole among the others, about 700 bytes
// an item that never went back to the system. `metadataAt(i)` gives the
// metadata of the i-th of `count` records read; it is called on several
// threads. Returns how many got one.
qsizetype fillRead(
    qsizetype count, const std::function<std::optional<AssetMetadata>&(qsizetype)>& metadataAt);

} // namespace LocationZoneFill
} // namespace vt
