/*
 * Gathers an item's metadata, GPS judgement and zone into inputs, resolves them to a moment and
 * keeps the result in a sharded cache. A lookup reads its shard under a shared lock, resolves with
 * no shard lock held, then stores under an exclusive one. The generation of the time-zone data
 * decides whether a shard's entries still count. File dates skip both the inputs and the cache and
 * build their moment directly. The service functions at the end hand the results to the library as
 * plain keys and texts.
 */
#include "capture/CaptureMoments.h"

#include "capture/CaptureWords.h"
#include "capture/GPSFacts.h"
#include "capture/GPSTrust.h"
#include "library/ExtendedMetadata.h"
#include "library/LibraryServices.h"
#include "timezones/RulesFolder.h"
#include "timezones/TimeZoneData.h"

#include <QHash>

#include <atomic>

#include <cmath>
#include <mutex>
#include <shared_mutex>

namespace vt::CaptureMoments {

namespace {

// 11323 days of 86400 s; added to a time counted from 2001 to count it from 1970.
constexpr double kSecondsFrom1970To2001 = 978307200;

// The moments by their inputs, in shards with a lock each: a sort asks for
// every item from several threads at once, most of them not cached yet.
constexpr std::size_t kShards = 64;

// The lock guards both the map and the generation its entries belong to. Inputs that resolve to
// nothing are stored too, so they are not resolved again.
struct Shard {
    std::shared_mutex lock;
    QHash<CaptureMoment::Inputs, std::optional<CaptureMoment>> moments;
    std::int64_t generation = -1;
};

// The count is the sum of all shard sizes, kept apart so the limit can be checked without taking
// 64 locks. Whoever changes a shard's map must adjust it under that shard's lock.
struct Cache {
    Shard shards[kShards];
    std::atomic<std::size_t> count = 0;
    std::atomic<std::int64_t> generation = -1;
    std::mutex clearing; // one whole clear at a time
};

Cache& cache()
{
    // Never deleted, so threads still asking while the process exits do not meet a destroyed
    // cache.
    static Cache* shared = new Cache;
    return *shared;
}

// Empties every shard for `generation`; takes no lock a caller holds.
void clearAll(Cache& c, std::int64_t generation)
{
    std::lock_guard once(c.clearing);
    // Shards are locked one at a time, so lookups in the others go on during a clear.
    for (Shard& shard : c.shards) {
        std::lock_guard guard(shard.lock);
        c.count -= std::size_t(shard.moments.size());
        shard.moments.clear();
        shard.generation = generation;
    }
    // Set last: until every shard is emptied, other threads still see the old generation here.
    c.generation = generation;
}

bool hasPosition(const ExtendedMetadata& m)
{
    return m.latitude() && m.longitude();
}

QDateTime dateOf(std::int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

} // namespace

namespace {

// The zone of a position already judged valid.
std::optional<QString> zoneOfValid(const ExtendedMetadata& m, TimeZoneData& data)
{
    if (m.locationZone() && m.locationZoneMap()) {
        // Read in place: copies of the shared texts would count on one place from every thread.
        const std::optional<TimeZoneData::MapInfo>& info = data.inUseHere().mapInfo;
        if (info && *m.locationZoneMap() == info->version)
            return m.locationZone()->isEmpty() ? std::nullopt : m.locationZone();
    }
    return data.zone(*m.latitude(), *m.longitude());
}

} // namespace

std::optional<QString> validZone(const ExtendedMetadata& m, TimeZoneData& data, const GPSTrust& trust)
{
    // A rejected position gives no zone, even when one is stored with the item.
    if (!GPSFacts::gpsPositionValid(m, trust))
        return std::nullopt;
    return zoneOfValid(m, data);
}

CaptureMoment::Inputs momentInputs(const ExtendedMetadata& m, TimeZoneData& data, const GPSTrust& trust)
{
    CaptureMoment::Inputs in;
    in.clock = m.captureClock();
    in.offset = m.captureOffset();
    in.source = m.captureSource();
    in.clockIsUTC = m.captureClockIsUTC().value_or(false);
    if (m.gpsTimestamp())
        in.gpsUTC = m.gpsTimestamp()->secondsSince2001 + kSecondsFrom1970To2001;
    in.gpsTimeIncluded = m.gpsTimeIncluded().value_or(false);
    // One judgement: the trust store and the device key are read once per item.
    const GPSFacts::PositionJudgement judged = GPSFacts::judgePosition(m, trust);
    in.gpsValid = judged.valid;
    if (in.gpsValid)
        in.zone = zoneOfValid(m, data);
    // An item without both coordinates is neither valid nor rejected, which keeps "no position"
    // apart from "position set aside".
    in.gpsRejected = hasPosition(m) && !in.gpsValid;
    in.gpsInvalid = judged.invalid;
    in.software = m.software();
    in.makerOffset = m.captureMakerOffset();
    in.subseconds = m.captureSubseconds();
    return in;
}

std::optional<CaptureMoment> of(const ExtendedMetadata* m, TimeZoneData& data, const GPSTrust& trust)
{
    if (!m || (!m->captureClock() && !m->gpsTimestamp()))
        return std::nullopt;
    // The GPS judgement is part of the inputs, so a change of trust leads to another key and needs
    // no clearing. The zone rules are not part of them, hence the generation check.
    const CaptureMoment::Inputs inputs = momentInputs(*m, data, trust);
    const std::int64_t generation = data.generation();
    Cache& c = cache();
    Shard& shard = c.shards[qHash(inputs) % kShards];
    {
        std::shared_lock reading(shard.lock);
        // A shard filled for another generation counts as a miss; it is emptied later, under the
        // exclusive lock.
        if (generation == shard.generation) {
            const auto found = shard.moments.constFind(inputs);
            if (found != shard.moments.constEnd())
                return found.value();
        }
    }
    // Resolved outside the lock: two threads may resolve equal inputs and store the same value.
    const auto moment = CaptureMoment::resolve(inputs, data.inUseHere().rules);
    // Checked before storing: at a count of 200000 the entry still goes in, making 200001, and the
    // next miss clears everything.
    if (generation != c.generation.load() || c.count.load() > kMaxCached)
        clearAll(c, generation);
    std::lock_guard guard(shard.lock);
    // Checked again under the lock, because another thread may have set this shard to a different
    // generation since. Without this, moments from two sets of rules could share one map.
    if (generation != shard.generation) {
        c.count -= std::size_t(shard.moments.size());
        shard.moments.clear();
        shard.generation = generation;
    }
    // Inserting an existing key replaces its value, so the growth is counted, not the call: two
    // threads storing equal inputs add 1 and then 0.
    const qsizetype before = shard.moments.size();
    shard.moments.insert(inputs, moment);
    c.count += std::size_t(shard.moments.size() - before);
    return moment;
}

std::optional<CaptureMoment> of(const ExtendedMetadata* m)
{
    return of(m, TimeZoneData::shared(), GPSTrust::shared());
}

std::optional<CaptureMoment> resolved(const ExtendedMetadata* m, TimeZoneData& data, const GPSTrust& trust)
{
    if (!m || (!m->captureClock() && !m->gpsTimestamp()))
        return std::nullopt;
    const CaptureMoment::Inputs inputs = momentInputs(*m, data, trust);
    return CaptureMoment::resolve(inputs, data.inUseHere().rules);
}

std::optional<ShownDate> shownDate(const std::optional<CaptureMoment>& moment)
{
    if (!moment)
        return std::nullopt;
    // The flag tells the caller whether the date is a local clock or a real UTC instant, as both
    // are returned as UTC dates.
    if (moment->local)
        return ShownDate { dateOf(*moment->local), false };
    if (moment->utc)
        return ShownDate { dateOf(*moment->utc), true };
    return std::nullopt;
}

std::optional<ShownDate> shownDate(const ExtendedMetadata* m, TimeZoneData& data, const GPSTrust& trust)
{
    return shownDate(of(m, data, trust));
}

std::optional<ShownDate> shownDate(const ExtendedMetadata* m)
{
    return shownDate(m, TimeZoneData::shared(), GPSTrust::shared());
}

QString timeSourceText(const ExtendedMetadata* m, TimeZoneData& data, const GPSTrust& trust)
{
    if (const auto moment = of(m, data, trust))
        return CaptureMoment::rawValue(moment->timeSource);
    // Reached only without a moment; the label with no clock beside it marks dates replaced by the
    // export time.
    if (m && !m->captureClock() && m->captureSource() == kConvertedFileSource)
        return CaptureWords::replacedByExportTime();
    return QString();
}

QString timeSourceText(const ExtendedMetadata* m)
{
    return timeSourceText(m, TimeZoneData::shared(), GPSTrust::shared());
}

std::optional<CaptureMoment> fileDate(const std::optional<QDateTime>& date, const ExtendedMetadata* m,
    TimeZoneData& data, const GPSTrust& trust)
{
    if (!date || !date->isValid())
        return std::nullopt;
    const std::optional<QString> zone = m ? validZone(*m, data, trust) : std::nullopt;
    const auto folder = data.rules();
    CaptureMoment moment;
    const qint64 ms = date->toMSecsSinceEpoch();
    // Rounds down to whole seconds before 1970 as well: -1 ms gives -(1000 / 1000) = -1 and -1001
    // ms gives -2, where plain division would give 0 and -1.
    moment.utc = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    const auto rules = zone && folder ? folder->zone(*zone) : nullptr;
    if (rules) {
        // The instant is known here, so the local time follows from it and the offset in force at
        // that instant.
        moment.offset = rules->offsetAtUTC(*moment.utc);
        moment.local = *moment.utc + *moment.offset;
        moment.offsetSource = CaptureMoment::OffsetSource::gps;
        moment.zone = zone;
    } else if (m && hasPosition(*m) && !GPSFacts::gpsPositionValid(*m, trust)) {
        moment.offsetSource = GPSFacts::gpsInvalid(*m, trust) ? CaptureMoment::OffsetSource::invalid
                                                              : CaptureMoment::OffsetSource::notTrusted;
    } else {
        // Also the result for a valid position whose zone is absent or has no rules; only the UTC
        // instant is then filled in.
        moment.offsetSource = CaptureMoment::OffsetSource::unknown;
    }
    moment.timeSource = CaptureMoment::TimeSource::deviceClock;
    moment.rule = CaptureMoment::Case::d;
    return moment;
}

std::optional<CaptureMoment> fileDate(const std::optional<QDateTime>& date, const ExtendedMetadata* m)
{
    return fileDate(date, m, TimeZoneData::shared(), GPSTrust::shared());
}

std::size_t cachedCount()
{
    return cache().count.load();
}

namespace {

// Absent subseconds become an empty string, while absent times stay absent.
std::optional<CaptureMomentKeys> keysOf(const std::optional<CaptureMoment>& moment)
{
    if (!moment)
        return std::nullopt;
    return CaptureMomentKeys { moment->utc, moment->local, moment->subseconds.value_or(QString()),
        CaptureMoment::rawValue(moment->offsetSource) };
}

} // namespace

LibraryServices libraryServices()
{
    LibraryServices services;
    services.captureMoment = [](const ExtendedMetadata* metadata) { return keysOf(of(metadata)); };
    // Gives the same keys without filling the cache.
    services.captureMomentOnce = [](const ExtendedMetadata* metadata) {
        return keysOf(resolved(metadata, TimeZoneData::shared(), GPSTrust::shared()));
    };
    services.captureMomentsVersion = [] {
        // Both generations count changes made by hand or by updates: far below 2^32.
        return (std::uint64_t(TimeZoneData::shared().generation()) << 32)
            ^ std::uint64_t(GPSTrust::shared().generation());
    };
    services.timeSourceText = [](const ExtendedMetadata* metadata) { return timeSourceText(metadata); };
    return services;
}

} // namespace vt::CaptureMoments
