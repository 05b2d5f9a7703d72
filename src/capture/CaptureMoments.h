#pragma once

#include "capture/CaptureMoment.h"
#include "library/LibraryServices.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <optional>

namespace vt {

class GPSTrust;
class TimeZoneData;
struct ExtendedMetadata;

// The capture moments of catalogued items: each item's GPS judgement and zone
// make the inputs of its moment, and moments are cached per inputs in one
// process-wide cache, emptied when the time-zone data in use changes. Any
// thread may ask. The forms without data and store use the shared ones.
namespace CaptureMoments {

// The zone at a valid position: the stored one while the map it came from is
// in use (an empty stored zone means the map has none there), else looked up.
std::optional<QString> validZone(const ExtendedMetadata& metadata, TimeZoneData& data, const GPSTrust& trust);
CaptureMoment::Inputs momentInputs(
    const ExtendedMetadata& metadata, TimeZoneData& data, const GPSTrust& trust);

std::optional<CaptureMoment> of(const ExtendedMetadata* metadata, TimeZoneData& data, const GPSTrust& trust);
std::optional<CaptureMoment> of(const ExtendedMetadata* metadata);
// The same moment, worked out without the cache and left out of it.
std::optional<CaptureMoment> resolved(
    const ExtendedMetadata* metadata, TimeZoneData& data, const GPSTrust& trust);

// The date an item is found by: the local clock read as if UTC, else the UTC instant.
struct ShownDate {
    QDateTime date;
    bool isUTC = false;
    bool operator==(const ShownDate&) const = default;
};
std::optional<ShownDate> shownDate(
    const ExtendedMetadata* metadata, TimeZoneData& data, const GPSTrust& trust);
std::optional<ShownDate> shownDate(const ExtendedMetadata* metadata);
// The date of a moment worked out already.
std::optional<ShownDate> shownDate(const std::optional<CaptureMoment>& moment);

// "Device Clock", "GPS Clock", the movie-date text, the converted-file text, or empty.
QString timeSourceText(const ExtendedMetadata* metadata, TimeZoneData& data, const GPSTrust& trust);
QString timeSourceText(const ExtendedMetadata* metadata);

// The moment of a file date (created or modified), in the zone at the item's
// position when it has a valid one. Not cached.
std::optional<CaptureMoment> fileDate(const std::optional<QDateTime>& date, const ExtendedMetadata* metadata,
    TimeZoneData& data, const GPSTrust& trust);
std::optional<CaptureMoment> fileDate(const std::optional<QDateTime>& date, const ExtendedMetadata* metadata);

// The source label of items whose dates were replaced by their export time.
inline const QString kConvertedFileSource = QStringLiteral("Converted file (export time)");

// The cache starts afresh past this many entries.
constexpr std::size_t kMaxCached = 200000;
std::size_t cachedCount();

// The library's services of this cache: the moments and time-source texts.
LibraryServices libraryServices();

} // namespace CaptureMoments
} // namespace vt
