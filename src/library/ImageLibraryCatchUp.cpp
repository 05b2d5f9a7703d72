/*
 * Brings the stored capture dates and video details of catalogued items up to date. One pass reads
 * files on a pool thread and posts its results back to the main thread, where they are matched to
 * items by id. The other two work at once and only on what the records already hold, without
 * opening a file. Each pass skips items it has nothing to do for, and those two write assets only
 * if a record changed.
 */
#include "library/ImageLibrary.h"

#include "capture/CaptureDates.h"
#include "capture/DateText.h"
#include "capture/VideoDetails.h"
#include "details/ItemFields.h"
#include "details/MovieDetails.h"
#include "details/PictureDetails.h"
#include "filestate/DriveStatus.h"
#include "filestate/FileStateCheck.h"
#include "metadata/ContentType.h"
#include "platform/ImageSource.h"
#include "platform/MainDelivery.h"

#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QThreadPool>
#include <QTimeZone>

namespace vt {

namespace {

// What the worker needs to know of one item, copied on the main thread so that the worker does not
// touch the item list.
struct DatesJob {
    QUuid id;
    QString path;
    bool movie = false;
    // Lower-cased extension, or the remembered content type of a file without one.
    QString kind;
    std::optional<PlistDate> stored;
};

using DatesResult = QPair<QUuid, CaptureDates>;

bool knownUnreachable(const QString& path)
{
    // A seam, if set, answers in place of the shared drive status.
    const auto& seam = ImageLibrary::detailsSeams().driveKnownUnreachable;
    return seam ? seam(path) : DriveStatus::shared().isKnownUnreachable(path);
}

// Off the main thread: whether the file is there and its drive answers. A file
// that is not is left for a later opening, its stored dates kept.
bool reachable(const QString& path)
{
    // Asked before isFile, which goes to the disk itself and could wait on a drive that does not
    // answer.
    if (knownUnreachable(path) || FileStateCheck::refusesOpen(path))
        return false;
    return QFileInfo(path).isFile();
}

// The stored instant as this computer's wall clock, for a file whose dates no
// reader gives.
CaptureDates fromCatalog(const DatesJob& job, const QTimeZone& zone)
{
    CaptureDates dates;
    // Without a stored instant the result is empty dates, which is still a result and is applied
    // to the item.
    if (!job.stored)
        return dates;
    // An instant stored as 12:00 UTC becomes 13:00:00 in a zone one hour ahead of UTC.
    dates.clock
        = DateText::formatter(QStringLiteral("yyyy:MM:dd HH:mm:ss"), zone).string(job.stored->toDateTime());
    dates.source = QStringLiteral("converted from the catalog in ") + QString::fromUtf8(zone.id())
        + QStringLiteral(" (file not reachable)");
    return dates;
}

// No value means the file cannot be reached now, and its item is left alone. A file that is there
// but gives no dates gets them from the stored instant instead, so it still counts as handled.
std::optional<CaptureDates> readDates(const DatesJob& job, const QTimeZone& zone)
{
    if (!reachable(job.path))
        return std::nullopt;
    if (job.movie) {
        if (std::optional<CaptureDates> dates = MovieDetails::captureDates(job.path))
            return dates;
        return fromCatalog(job, zone);
    }
    // These kinds are not opened as images here; their dates come from the catalog.
    if (job.kind == QLatin1String("pdf") || job.kind == QLatin1String("ai"))
        return fromCatalog(job, zone);
    const std::optional<ImageSource> source = ImageSource::open(job.path);
    if (!source)
        return fromCatalog(job, zone);
    return PictureDetails::captureDates(*source, job.path, std::nullopt);
}

} // namespace

// Reads dates anew for items whose record has no captureDatesVersion. Items without an extended
// record are left out, as there is nothing to upgrade.
void ImageLibrary::upgradeCaptureDates()
{
    QList<DatesJob> jobs;
    for (const ImageAsset& item : assets.get()) {
        const ExtendedMetadata* record = item.extendedMetadata();
        if (!record || record->captureDatesVersion())
            continue;
        QString kind = ImageAsset::extensionOf(item.path());
        // A file without an extension is judged by its remembered content type, so a PDF without
        // one is still recognised.
        if (kind.isEmpty())
            kind = ContentType::known(item.path()).value_or(QString());
        jobs << DatesJob { item.id(), item.path(), item.mediaKind() == MediaKind::video, kind,
            record->captureDate() };
    }
    if (jobs.isEmpty())
        return;
    QPointer<ImageLibrary> self(this);
    QThreadPool::globalInstance()->start([self, jobs = std::move(jobs)] {
        // Taken once, so that all files of this run are converted in the same zone.
        const QTimeZone zone = QTimeZone::systemTimeZone();
        QList<DatesResult> results;
        for (const DatesJob& job : jobs) {
            if (std::optional<CaptureDates> dates = readDates(job, zone))
                results << DatesResult { job.id, std::move(*dates) };
        }
        MainDelivery::post([self, results = std::move(results)] {
            if (!self)
                return;
            // The list may have changed while the files were read, so it is fetched again and the
            // results are placed by id. Items removed meanwhile, or left without a record, are
            // skipped.
            Items items = self->assets.get();
            QHash<QUuid, qsizetype> index;
            index.reserve(items.size());
            for (qsizetype i = 0; i < items.size(); ++i)
                index.insert(items[i].id(), i);
            for (const auto& [id, dates] : results) {
                const auto at = index.constFind(id);
                if (at == index.constEnd() || !items[*at].extendedMetadata())
                    continue;
                items[*at].updateMetadata([&](std::optional<AssetMetadata>& metadata) {
                    ItemFields::applyCaptureDates(dates, metadata->extendedMetadata.edit());
                });
            }
            self->assets.set(std::move(items));
        });
    });
}

// Rewrites the capture clock of videos whose raw dates yield a UTC clock. Clock, instant, source
// and offset change together, so that the record does not mix values of two readings.
void ImageLibrary::keepUTCVideoDatesInUTC()
{
    Items items = assets.get();
    bool changed = false;
    for (ImageAsset& item : items) {
        const ExtendedMetadata* record = item.extendedMetadata();
        if (!record || record->captureClockIsUTC() || !record->rawDates())
            continue;
        const auto utc = CaptureDates::utcVideoClock(record->captureSource(), *record->rawDates());
        if (!utc)
            continue;
        item.updateMetadata([&](std::optional<AssetMetadata>& metadata) {
            ExtendedMetadata& e = metadata->extendedMetadata.edit();
            e.setCaptureClock(utc->first);
            const auto instant = CaptureClock::parser().date(utc->first);
            // The instant is derived from the new clock. If that clock cannot be parsed, the old
            // instant is cleared rather than left to contradict it.
            e.setCaptureDate(
                instant ? std::optional<PlistDate>(PlistDate::fromDateTime(*instant)) : std::nullopt);
            e.setCaptureSource(utc->second);
            e.setCaptureOffset(std::nullopt);
            // Marks the record as done; the check at the top of the loop skips it on the next
            // call.
            e.setCaptureClockIsUTC(true);
        });
        changed = true;
    }
    if (changed)
        assets.set(std::move(items));
}

// Fills in video details from the raw values already stored in the record.
void ImageLibrary::fillVideoDetailsFromStore()
{
    static const QString prefix = QStringLiteral("Keys:");
    Items items = assets.get();
    bool changed = false;
    for (ImageAsset& item : items) {
        const ExtendedMetadata* record = item.extendedMetadata();
        if (item.mediaKind() != MediaKind::video || !record || !record->rawDates())
            continue;
        QMap<QString, QString> keys;
        const QMap<QString, QString> raw = *record->rawDates();
        for (auto it = raw.cbegin(); it != raw.cend(); ++it) {
            // The prefix is cut off, so "Keys:model" is passed on as "model".
            if (it.key().startsWith(prefix))
                keys.insert(it.key().mid(prefix.size()), it.value());
        }
        const VideoDetails::Found found = VideoDetails::from(keys, {}, std::nullopt);
        ExtendedMetadata copy = *record;
        // Details are filled in only if all five of these fields are empty; one existing value
        // leaves the whole record as it is.
        if (!record->make() && !record->model() && !record->software() && !record->lens()
            && !record->latitude())
            ImageAsset::applyVideoDetails(found, copy);
        // Comparing the copy with the record keeps assets from being set when nothing was found.
        if (copy == *record)
            continue;
        item.updateMetadata(
            [&](std::optional<AssetMetadata>& metadata) { metadata->extendedMetadata = copy; });
        changed = true;
    }
    if (changed)
        assets.set(std::move(items));
}

} // namespace vt
