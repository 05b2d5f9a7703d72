#include "adding/CatchUp.h"
#include "adding/LocationZoneFill.h"

#include "capture/CaptureDates.h"
#include "capture/DateText.h"
#include "capture/GPSFacts.h"
#include "capture/GPSTrust.h"
#include "capture/GPSValidity.h"
#include "details/ItemFields.h"
#include "details/MovieDetails.h"
#include "details/PictureDetails.h"
#include "filestate/DriveStatus.h"
#include "filestate/FileStateCheck.h"
#include "library/ImageLibrary.h"
#include "library/VideoDetails.h"
#include "metadata/ContentType.h"
#include "platform/ImageSource.h"
#include "platform/InParts.h"
#include "platform/MainDelivery.h"
#include "platform/WorkPool.h"
#include "timezones/TimeZoneData.h"
#include "timezones/TimeZoneMap.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QThread>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace vt {

namespace {

struct DatesJob {
    QUuid id;
    // Where the item stood in the list the job was chosen from.
    qsizetype place = 0;
    QString path;
    bool movie = false;
    // Lower-cased extension, or the remembered content type of a file without one.
    QString kind;
    std::optional<PlistDate> stored;
};

using DatesResult = QPair<QUuid, CaptureDates>;

using Unreachable = std::function<bool(const QString& path)>;

bool knownUnreachable(const Unreachable& seam, const QString& path)
{
    return seam ? seam(path) : DriveStatus::shared().isKnownUnreachable(path);
}

// Off the main thread: whether the file is there and its drive answers. A file
// that is not is left for a later opening, its stored dates kept.
bool reachable(const Unreachable& seam, const QString& path)
{
    if (knownUnreachable(seam, path) || FileStateCheck::refusesOpen(path))
        return false;
    return QFileInfo(path).isFile();
}

// The stored instant as this computer's wall clock, for a file whose dates no
// reader gives.
CaptureDates fromCatalog(const DatesJob& job, const QTimeZone& zone)
{
    CaptureDates dates;
    if (!job.stored)
        return dates;
    dates.clock
        = DateText::formatter(QStringLiteral("yyyy:MM:dd HH:mm:ss"), zone).string(job.stored->toDateTime());
    dates.source = QStringLiteral("converted from the catalog in ") + QString::fromUtf8(zone.id())
        + QStringLiteral(" (file not reachable)");
    return dates;
}

// Whether the file's folder, on a drive not known to be unreachable, is gone:
// then no file of it is there either.
bool folderGone(const Unreachable& seam, const QString& path, const QString& folder)
{
    if (knownUnreachable(seam, path))
        return false;
    struct stat info { };
    return ::lstat(QFile::encodeName(folder).constData(), &info) != 0
        && (errno == ENOENT || errno == ENOTDIR);
}

std::optional<CaptureDates> readDates(const DatesJob& job, const QTimeZone& zone, const Unreachable& seam)
{
    if (!reachable(seam, job.path))
        return std::nullopt;
    if (job.movie) {
        if (std::optional<CaptureDates> dates = MovieDetails::captureDates(job.path))
            return dates;
        return fromCatalog(job, zone);
    }
    if (job.kind == QLatin1String("pdf") || job.kind == QLatin1String("ai"))
        return fromCatalog(job, zone);
    const std::optional<ImageSource> source = ImageSource::open(job.path);
    if (!source)
        return fromCatalog(job, zone);
    return PictureDetails::captureDates(*source, job.path, std::nullopt);
}

struct GPSStatusJob {
    QUuid id;
    qsizetype place = 0;
    QString path;
};

using GPSStatusResult = QPair<QUuid, std::optional<GPSValidity::Verdict>>;

bool isDronePictureOfOldRule(const ImageAsset& item)
{
    const ExtendedMetadata* record = item.extendedMetadata();
    if (!record || record->gpsVerdictRule() || !record->latitude() || item.mediaKind() == MediaKind::video)
        return false;
    return record->make() && record->make()->contains(QLatin1String("DJI"), Qt::CaseInsensitive);
}

// None when the file cannot be read now.
std::optional<GPSStatusResult> readGPSStatus(const GPSStatusJob& job, const Unreachable& seam)
{
    if (!reachable(seam, job.path))
        return std::nullopt;
    const std::optional<ImageSource> source = ImageSource::open(job.path);
    if (!source)
        return std::nullopt;
    const QVariant gps = source->properties.value(ImageSourceKeys::gps);
    const std::optional<QVariantMap> dictionary
        = gps.typeId() == QMetaType::QVariantMap ? std::optional<QVariantMap>(gps.toMap()) : std::nullopt;
    return GPSStatusResult { job.id,
        GPSValidity::verdict(dictionary, source->xmp ? &*source->xmp : nullptr) };
}

struct ZoneJob {
    QUuid id;
    qsizetype place = 0;
    double latitude = 0;
    double longitude = 0;
};

using ZoneResult = QPair<QUuid, QString>;

// A copy of the list of its own, made on several threads: each element's copy
// touches the item's own block, and at a million items one thread spent a
// good part of each slice waiting on memory for it.
ImageLibrary::Items copyInParts(const ImageLibrary::Items& items)
{
    return listInParts<ImageAsset>(items.size(), 65536, [&](qsizetype i) { return items.at(i); });
}

// Counts the items a pass looks at on the main thread: at a million items each
// walk there was a tenth of a second of the opening's turn.
void looked(const std::shared_ptr<std::atomic<std::uint64_t>>& looks, qsizetype items)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        *looks += std::uint64_t(items);
}

// Fewer changed items than this per thread get their own copies on the calling thread.
constexpr qsizetype kOwnCopiesPerThread = 2048;

// The results of a pass, each with the place its item had in the list its job
// was chosen from.
template <typename Value> struct Results {
    QList<QPair<QUuid, Value>> values;
    QList<qsizetype> places;
};

// A pass's change of one item's extended metadata, as a change of the item.
template <typename Apply> auto onRecord(Apply apply)
{
    return [apply](const auto& value, ImageAsset& item) {
        item.updateMetadata(
            [&](std::optional<AssetMetadata>& metadata) { apply(value, metadata->extendedMetadata.edit()); });
    };
}

// Hands the results from `from` to `to` to their items, for the items still
// there with metadata, in one assignment when any is. An item still at the
// place of its job is taken there; the others are found through the library's
// index of positions, not by walking the list.
template <typename Value, typename Apply>
void applyResults(ImageLibrary& library, const Results<Value>& all, qsizetype from, qsizetype to, Apply apply)
{
    const QList<QPair<QUuid, Value>>& results = all.values;
    // Read through the constant list: the list is copied only for a change.
    const ImageLibrary::Items& now = library.assets.get();
    // Each result's place, in the order of the results. A look-up in the index
    // of a million items costs misses of the cache the place at hand does not.
    std::vector<QPair<qsizetype, qsizetype>> targets;
    for (qsizetype i = from; i < to; ++i) {
        const QUuid& id = results.at(i).first;
        const qsizetype place = all.places.at(i);
        const std::optional<qsizetype> at
            = place < now.size() && now.at(place).id() == id ? std::optional(place) : library.positionOf(id);
        if (at && now.at(*at).extendedMetadata())
            targets.push_back({ *at, i });
    }
    if (targets.empty())
        return;
    ImageLibrary::Items items = copyInParts(now);
    ImageAsset* const out = items.data();
    // The changed items' own copies, and those of their records, are made on
    // several threads, each place by one of them: at a million items a slice
    // spent most of its time on them. An item's results go to it in their order.
    std::stable_sort(
        targets.begin(), targets.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::size_t> firsts; // where each place's results begin
    for (std::size_t k = 0; k < targets.size(); ++k)
        if (k == 0 || targets[k].first != targets[k - 1].first)
            firsts.push_back(k);
    firsts.push_back(targets.size());
    inParts(qsizetype(firsts.size() - 1), kOwnCopiesPerThread, [&](qsizetype first, qsizetype last) {
        for (qsizetype p = first; p < last; ++p)
            for (std::size_t k = firsts[std::size_t(p)]; k < firsts[std::size_t(p) + 1]; ++k)
                apply(results.at(targets[k].second).second, out[targets[k].first]);
    });
    library.assets.set(std::move(items));
}

// The library a pass hands its results to, and what follows its last slice.
struct Target {
    QPointer<ImageLibrary> library;
    std::function<void()> handedOver;
};

// Hands the results over a slice a turn, from `from` on, while `wanted` holds;
// each slice goes to the items of its own moment.
template <typename Value, typename Apply, typename Wanted>
void applyInTurns(
    Target target, std::shared_ptr<const Results<Value>> results, qsizetype from, Apply apply, Wanted wanted)
{
    const QPointer<ImageLibrary>& library = target.library;
    if (!library || !wanted())
        return;
    const qsizetype to
        = std::min(results->values.size(), from + CatchUp::resultsPerTurn(library->assets->size()));
    applyResults(*library, *results, from, to, apply);
    // The next slice waits on a timer, not a posted call: behind a chain of
    // posted calls the loop's timers waited across two slices and the views'
    // redraws of each.
    if (to < results->values.size())
        QTimer::singleShot(std::chrono::milliseconds(1), Qt::PreciseTimer, library.data(),
            [target, results, to, apply, wanted] { applyInTurns(target, results, to, apply, wanted); });
    else if (target.handedOver)
        target.handedOver();
}

template <typename Value, typename Apply>
void applyInTurns(Target target, Results<Value> results, Apply apply)
{
    applyInTurns(
        target, std::make_shared<const Results<Value>>(std::move(results)), 0, apply, [] { return true; });
}

} // namespace

qsizetype CatchUp::resultsPerTurn(qsizetype items)
{
    return std::max(kResultsPerTurn, (items + kMostTurns - 1) / kMostTurns);
}

CatchUp::CatchUp(ImageLibrary& library)
    : m_library(library)
{
}

void CatchUp::upgradeCaptureDates()
{
    if (m_library.assets->isEmpty())
        return;
    const Target self { &m_library, handedOver };
    // The jobs are chosen in the task, from this copy of the list: an up-to-date
    // catalog of a million items was walked in the opening's turn to find none.
    WorkPool::start([self, items = m_library.assets.get(),
                                             seam = seams.driveKnownUnreachable, looks = m_looks]() mutable {
        looked(looks, items.size());
        QList<DatesJob> jobs;
        for (qsizetype place = 0; place < items.size(); ++place) {
            const ImageAsset& item = items.at(place);
            const ExtendedMetadata* record = item.extendedMetadata();
            if (!record || record->captureDatesVersion())
                continue;
            QString kind = ImageAsset::extensionOf(item.path());
            if (kind.isEmpty())
                kind = ContentType::known(item.path()).value_or(QString());
            jobs << DatesJob { item.id(), place, item.path(), item.mediaKind() == MediaKind::video, kind,
                record->captureDate() };
        }
        // Held through the reads, the copy would keep every item the library
        // changes meanwhile twice.
        items = {};
        if (jobs.isEmpty())
            return;
        const QTimeZone zone = QTimeZone::systemTimeZone();
        Results<CaptureDates> results;
        // A catalog of files on a drive that is not connected holds many in
        // few folders: once a folder is seen gone, its other files are not
        // looked at one by one.
        QSet<QString> goneFolders;
        for (const DatesJob& job : jobs) {
            const qsizetype slash = job.path.lastIndexOf(QLatin1Char('/'));
            const QString folder = slash <= 0 ? QStringLiteral("/") : job.path.left(slash);
            if (goneFolders.contains(folder))
                continue;
            if (std::optional<CaptureDates> dates = readDates(job, zone, seam)) {
                results.values << DatesResult { job.id, std::move(*dates) };
                results.places << job.place;
            } else if (folderGone(seam, job.path, folder)) {
                goneFolders.insert(folder);
            }
        }
        MainDelivery::post([self, results = std::move(results)]() mutable {
            applyInTurns(self, std::move(results), onRecord(ItemFields::applyCaptureDates));
        });
    });
}

void CatchUp::keepUTCVideoDatesInUTC()
{
    if (m_library.assets->isEmpty())
        return;
    const Target self { &m_library, handedOver };
    // The items are looked at in the task, in this copy of the list.
    WorkPool::start([self, items = m_library.assets.get(), looks = m_looks]() mutable {
        looked(looks, items.size());
        Results<std::pair<QString, QString>> results;
        for (qsizetype place = 0; place < items.size(); ++place) {
            const ImageAsset& item = items.at(place);
            const ExtendedMetadata* record = item.extendedMetadata();
            if (!record || record->captureClockIsUTC() || !record->rawDates())
                continue;
            if (auto utc = CaptureDates::utcVideoClock(record->captureSource(), *record->rawDates())) {
                results.values << QPair<QUuid, std::pair<QString, QString>> { item.id(), std::move(*utc) };
                results.places << place;
            }
        }
        items = {};
        if (results.values.isEmpty())
            return;
        MainDelivery::post([self, results = std::move(results)]() mutable {
            applyInTurns(self, std::move(results),
                onRecord([](const std::pair<QString, QString>& utc, ExtendedMetadata& e) {
                    e.setCaptureClock(utc.first);
                    const auto instant = CaptureClock::parser().date(utc.first);
                    e.setCaptureDate(
                        instant ? std::optional<PlistDate>(PlistDate::fromDateTime(*instant)) : std::nullopt);
                    e.setCaptureSource(utc.second);
                    e.setCaptureOffset(std::nullopt);
                    e.setCaptureClockIsUTC(true);
                }));
        });
    });
}

namespace {

bool hasCameraFacts(const ExtendedMetadata& record)
{
    return record.make() || record.model() || record.software() || record.lens() || record.latitude();
}

} // namespace

void CatchUp::fillVideoDetailsFromStore()
{
    if (m_library.assets->isEmpty())
        return;
    const Target self { &m_library, handedOver };
    // The items are looked at in the task, in this copy of the list.
    WorkPool::start([self, items = m_library.assets.get(), looks = m_looks]() mutable {
        looked(looks, items.size());
        static const QString prefix = QStringLiteral("Keys:");
        Results<VideoDetails::Found> results;
        for (qsizetype place = 0; place < items.size(); ++place) {
            const ImageAsset& item = items.at(place);
            const ExtendedMetadata* record = item.extendedMetadata();
            if (item.mediaKind() != MediaKind::video || !record || !record->rawDates()
                || hasCameraFacts(*record))
                continue;
            QMap<QString, QString> keys;
            const QMap<QString, QString> raw = *record->rawDates();
            for (auto it = raw.cbegin(); it != raw.cend(); ++it) {
                if (it.key().startsWith(prefix))
                    keys.insert(it.key().mid(prefix.size()), it.value());
            }
            const VideoDetails::Found found = VideoDetails::from(keys, {}, std::nullopt);
            ExtendedMetadata copy = *record;
            ImageAsset::applyVideoDetails(found, copy);
            if (copy == *record)
                continue;
            results.values << QPair<QUuid, VideoDetails::Found> { item.id(), found };
            results.places << place;
        }
        items = {};
        if (results.values.isEmpty())
            return;
        MainDelivery::post([self, results = std::move(results)]() mutable {
            // A record given camera facts meanwhile keeps them.
            applyInTurns(self, std::move(results), [](const VideoDetails::Found& found, ImageAsset& item) {
                if (!hasCameraFacts(*item.extendedMetadata()))
                    item.updateMetadata([&](std::optional<AssetMetadata>& metadata) {
                        ImageAsset::applyVideoDetails(found, metadata->extendedMetadata.edit());
                    });
            });
        });
    });
}

void CatchUp::rereadOldDJIGPSStatus()
{
    m_library.observeDataChanges();
    if (m_library.assets->isEmpty())
        return;
    const Target self { &m_library, handedOver };
    // The jobs are chosen in the task, from this copy of the list.
    WorkPool::start(
        [self, items = m_library.assets.get(), seam = seams.driveKnownUnreachable, looks = m_looks] {
            looked(looks, items.size());
            Results<std::optional<GPSValidity::Verdict>> results;
            for (qsizetype place = 0; place < items.size(); ++place) {
                const ImageAsset& item = items.at(place);
                if (!isDronePictureOfOldRule(item))
                    continue;
                if (std::optional<GPSStatusResult> result
                    = readGPSStatus({ item.id(), place, item.path() }, seam)) {
                    results.values << std::move(*result);
                    results.places << place;
                }
            }
            if (results.values.isEmpty())
                return;
            MainDelivery::post([self, results = std::move(results)]() mutable {
                applyInTurns(self, std::move(results),
                    onRecord([](const std::optional<GPSValidity::Verdict>& verdict, ExtendedMetadata& e) {
                        e.setGpsFixInvalid(verdict ? std::optional<bool>(verdict->invalid) : std::nullopt);
                        e.setGpsFixFlagSource(verdict ? verdict->source : std::nullopt);
                        e.setGpsVerdictRule(2);
                    }));
            });
        });
}

void CatchUp::fillLocationZones()
{
    m_library.observeDataChanges();
    // The worker holds the map itself, never the shared zone data, which may
    // be gone when the process ends before the lookups do.
    const TimeZoneData::InUse inUse = TimeZoneData::shared().inUse();
    const std::optional<TimeZoneData::MapInfo> map = inUse.mapInfo;
    if (!map || !inUse.map)
        return;
    const Target self { &m_library, handedOver };
    // The jobs are chosen in the task, from this copy of the list and of the GPS trust.
    WorkPool::start(
        [self, version = map->version, zones = inUse.map, items = m_library.assets.get(),
            trust = GPSTrust::shared().snapshot(), looks = m_looks]() mutable {
            looked(looks, items.size());
            QList<ZoneJob> jobs;
            for (qsizetype place = 0; place < items.size(); ++place) {
                const ExtendedMetadata* record = items.at(place).extendedMetadata();
                if (!record || !LocationZoneFill::wanted(*record, version, *trust))
                    continue;
                jobs << ZoneJob { items.at(place).id(), place, record->latitude().value_or(0),
                    record->longitude().value_or(0) };
            }
            // Held through the lookups, the copy would keep every item the library
            // changes meanwhile twice.
            items = {};
            if (jobs.isEmpty())
                return;
            Results<QString> results;
            results.values.resize(jobs.size());
            results.places.reserve(jobs.size());
            for (const ZoneJob& job : std::as_const(jobs))
                results.places << job.place;
            ZoneResult* out = results.values.data();
            // While the map is still the one in use, the places the capture moments
            // looked up already come from the zone data's cache: the grid let go of
            // after opening is not made again for them.
            LocationZoneFill::lookUp(
                zones, LocationZoneFill::Places::cached, jobs.size(), [&](qsizetype i) { return std::pair(jobs.at(i).latitude, jobs.at(i).longitude); },
                [&](qsizetype i, const QString& zone) { out[i] = ZoneResult { jobs.at(i).id, zone }; });
            MainDelivery::post([self, version, results = std::move(results)]() mutable {
                // Zones of a map no longer in use are not kept; a later run looks
                // them up in the map of then.
                const auto mapStillInUse = [version] {
                    const std::optional<TimeZoneData::MapInfo> now = TimeZoneData::shared().mapInfo();
                    return now && now->version == version;
                };
                applyInTurns(
                    self, std::make_shared<const Results<QString>>(std::move(results)), 0,
                    // The zone alone: what is worked out from the rest of each
                    // record, and from the zone the moments looked up, is kept.
                    [version](const QString& zone, ImageAsset& item) { item.setLocationZone(zone, version); },
                    mapStillInUse);
            });
        });
}

} // namespace vt
