/*
 * Supplies tile pictures and keeps the record of files that gave none. A request looks in the
 * shared memory cache, then in the catalog's stored pictures, and only then has ThumbnailService
 * make one, which is stored and cached on the main thread. Failed tries are counted per item; the
 * count and the file's stamp decide whether another try is allowed, and a final failure is saved
 * on the item. Background passes make missing stored pictures under the same try rules. Slow work
 * runs off the main thread and returns through MainDelivery::post, where a QPointer shows whether
 * the library still exists.
 */
#include "library/ImageLibrary.h"

#include "library/Orientation.h"
#include "platform/MainDelivery.h"
#include "platform/WorkTier.h"
#include "previews/GridDecodeService.h"
#include "previews/PictureShrink.h"
#include "previews/PreviewCopy.h"
#include "previews/ThumbnailCache.h"
#include "previews/ThumbnailService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

// Sides are the multiples of 64 up to 1024, so one file has up to sixteen cache keys. The loops
// that evict or rotate cached pictures walk these same steps and must stay in line with
// thumbnailBucket.
constexpr int kBucketStep = 64;
constexpr int kLargestBucket = 1024;
constexpr double kGeneratedSide = 1024;
constexpr int kGiveUpTries = 3;
// Slightly shorter than kTileWaitSeconds, so a tile that waited out its 4 seconds finds the next
// try allowed.
constexpr double kRetryAfterSeconds = 3.75;
constexpr double kTileWaitSeconds = 4.0;
constexpr double kShortestTileWait = 0.3;
constexpr double kStampFreshSeconds = 3.0;
constexpr double kStampSlackSeconds = 1.0;

// Stands for "no failure yet" in a new record: the retry wait measured from it has long run out.
QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

// The file's change stamp without following a symbolic link; none when the
// file cannot be examined.
std::optional<FileStamp> stampOf(const QString& path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileStamp { double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9,
        qint64(info.st_size) };
}

// A file changed when its size differs or its time moved forward by more than
// a second.
bool stampsDiffer(const FileStamp& recorded, const FileStamp& now)
{
    // A time that moved backward with the same size counts as unchanged. Recorded at 100.0, a file
    // now at 100.8 is unchanged and one at 101.5 has changed.
    return recorded.size != now.size || now.modified > recorded.modified + kStampSlackSeconds;
}

// For these kinds the first failure is final, and noteThumbnailFailure does not add them to
// cantShowIDs.
bool givesUpAtOnce(MediaKind kind)
{
    return kind == MediaKind::audio || kind == MediaKind::model3D;
}

// True only when the metadata plainly says the video cannot be played. A video without metadata,
// or with the flag unset, still gets its tries.
bool knownUnplayableVideo(const ImageAsset& asset)
{
    if (asset.mediaKind() != MediaKind::video)
        return false;
    const ExtendedMetadata* ext = asset.extendedMetadata();
    return ext && ext->videoPlayable() && !*ext->videoPlayable();
}

// What the picture maker handed back, ready for the main thread.
struct Made {
    std::optional<ThumbnailService::Result> result;
    std::optional<QImage> sized; // at the bucket's size
    // Without this flag a missing result is not counted as a failed try.
    bool decodeFailed = false;
    std::optional<FileStamp> stamp; // of a file that failed
};

} // namespace

// Rounds up to the next multiple of 64 within 64 to 1024: 65 gives 128 and 200 gives 256. The
// comparisons are negated so that NaN ends in the smallest bucket, and very large values return
// before the conversion to int.
int ImageLibrary::thumbnailBucket(double displayPixel)
{
    if (!(displayPixel > kBucketStep))
        return kBucketStep;
    if (!(displayPixel < kLargestBucket))
        return kLargestBucket;
    return int(std::ceil(displayPixel / kBucketStep)) * kBucketStep;
}

// The encoded form turns a '#' in a file name into %23, so it cannot be confused with the '#' that
// thumbnailCacheKey puts before the bucket.
QString ImageLibrary::fileURLText(const QString& path)
{
    return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
}

QString ImageLibrary::thumbnailCacheKey(const QString& path, int bucket)
{
    return fileURLText(path) + QLatin1Char('#') + QString::number(bucket);
}

// Hands out a reference to the one scheduler of the process, so assigning to it replaces the timer
// for later evictions.
std::function<void(int, std::function<void()>)>& ImageLibrary::scheduleStandInRemoval()
{
    static std::function<void(int, std::function<void()>)> schedule
        = [](int ms, std::function<void()> removal) {
              QTimer::singleShot(ms, QCoreApplication::instance(), std::move(removal));
          };
    return schedule;
}

int ImageLibrary::evictThumbnails(const QString& path, bool keepStandIn)
{
    auto& cache = ThumbnailCache::shared();
    int kept = 0;
    for (int side = kBucketStep; side <= kLargestBucket; side += kBucketStep) {
        const QString key = thumbnailCacheKey(path, side);
        if (keepStandIn) {
            if (const std::optional<QImage> cached = cache.object(key)) {
                cache.setStandIn(key, *cached);
                ++kept;
                // A later eviction's stand-in under the key is left alone.
                const qint64 picture = cached->cacheKey();
                scheduleStandInRemoval()(kStandInMilliseconds, [key, picture] {
                    auto& shared = ThumbnailCache::shared();
                    const std::optional<QImage> standIn = shared.standIn(key);
                    if (standIn && standIn->cacheKey() == picture)
                        shared.removeStandIn(key);
                });
            }
        }
        cache.remove(key);
        GridDecodeService::shared().cancel(key);
    }
    return kept;
}

// Looks in memory only and starts no work. A tile of 100 points at scale 2 needs 200 pixels, so
// bucket 256 is tried first and then the 1024 one, which can be scaled down.
std::optional<QImage> ImageLibrary::warmThumbnail(const QString& path, double points, double backingScale)
{
    const double pixels = points * backingScale;
    int side = kBucketStep;
    // Sizes below one pixel, and NaN, keep the smallest bucket.
    if (pixels >= 1)
        side = std::min(kLargestBucket, int(std::ceil(pixels / kBucketStep)) * kBucketStep);
    auto& cache = ThumbnailCache::shared();
    if (std::optional<QImage> cached = cache.object(thumbnailCacheKey(path, side)))
        return cached;
    if (side != kLargestBucket)
        return cache.object(thumbnailCacheKey(path, kLargestBucket));
    return std::nullopt;
}

// Turns the pictures already made instead of making them again from the file. The memory copies
// are turned at once, the stored picture off the main thread. Whole turns, such as 4 or -8, change
// nothing.
void ImageLibrary::rotateCachedThumbnails(const QUuid& id, const QString& path, int quarterTurnsCW)
{
    const int turns = quarterTurnsCW % 4; // keeps the sign: -1 stays -1
    if (turns == 0)
        return;
    auto& cache = ThumbnailCache::shared();
    for (int side = kBucketStep; side <= kLargestBucket; side += kBucketStep) {
        const QString key = thumbnailCacheKey(path, side);
        GridDecodeService::shared().cancel(key);
        const std::optional<QImage> cached = cache.object(key);
        if (!cached)
            continue;
        QImage picture = Orientation::rotate(*cached, turns);
        // When the rotation yields no picture the unturned one is put back. Otherwise the pixel
        // ratio is carried over, so that the picture is still drawn at the right scale.
        if (picture.isNull())
            picture = *cached;
        else
            picture.setDevicePixelRatio(cached->devicePixelRatio());
        cache.insert(key, picture, ThumbnailStore::cacheCost(picture));
    }

    const std::optional<QByteArray> stored = thumbnailStore.cachedData(id);
    if (!stored)
        return;
    // Read before the stored picture is removed and passed along, so the turned picture is stored
    // with the same mark.
    const bool provisional = thumbnailStore.provisionalIDs.contains(id);
    // From here until the turned picture is put, the item has no stored one. That is how the
    // delivery below recognises a picture made meanwhile. If decoding, turning or encoding fails,
    // the item stays without one until it is made again.
    thumbnailStore.removeCached(id);
    QPointer<ImageLibrary> self(this);
    QThreadPool::globalInstance()->start([self, id, data = *stored, quarterTurnsCW, provisional] {
        // Decoded with a very large limit, since the picture is encoded again and should not lose
        // size.
        const std::optional<QImage> image = PictureShrink::decode(data, 65536); // whole size
        if (!image || image->isNull())
            return;
        const QImage turned = Orientation::rotate(*image, quarterTurnsCW);
        if (turned.isNull())
            return;
        std::optional<ThumbnailStore::Encoded> encoded = ThumbnailStore::encode(turned);
        if (!encoded)
            return;
        MainDelivery::post([self, id, provisional, encoded = std::move(*encoded)] {
            if (!self)
                return;
            ImageLibrary& library = *self;
            // A picture made meanwhile wins; a removed item keeps no picture.
            if (library.thumbnailStore.hasCached(id) || !library.findItem(id))
                return;
            library.thumbnailStore.put(encoded.data, encoded.ext, id, provisional);
            if (provisional && !library.isScanning.get() && !library.detailsRunning
                && !library.thumbnailsLoading)
                library.askSharpen();
            ++library.cacheRevision;
        });
    });
}

// The pointer leads into the assets list and holds only until that list is replaced. Callers that
// change the list must copy the item first.
const ImageAsset* ImageLibrary::findItem(const QUuid& id) const
{
    const std::optional<qsizetype> at = positionOf(id);
    return at ? &assets->at(*at) : nullptr;
}

// Looks the id up in an index that is rebuilt only when needed. An entry left from an earlier list
// is used if the item still sits there; otherwise the index is rebuilt, at most once for each
// revision of the list.
std::optional<qsizetype> ImageLibrary::positionOf(const QUuid& id) const
{
    const Items& items = assets.get();
    auto found = [&]() -> std::optional<qsizetype> {
        const auto at = m_positions.constFind(id);
        // The id is compared because the index may be older than the list. If an item recorded at
        // 5 moved to 4, the check at 5 fails and the rebuild finds it at 4.
        if (at != m_positions.cend() && *at < items.size() && items.at(*at).id() == id)
            return *at;
        return std::nullopt;
    };
    if (const std::optional<qsizetype> at = found())
        return at;
    // Built for this very list: the id is not in it.
    if (m_positionsOf == assets.revision())
        return std::nullopt;
    m_positions.clear();
    m_positions.reserve(items.size());
    // With duplicate ids the first position wins, as it does in the walk in positionsOf.
    for (qsizetype i = 0; i < items.size(); ++i)
        if (!m_positions.contains(items.at(i).id()))
            m_positions.insert(items.at(i).id(), i);
    m_positionsOf = assets.revision();
    return found();
}

// Gives ascending positions, one per id found. Few ids are looked up singly and then sorted, many
// are found in one walk: among 100 items, 10 ids are looked up (40 < 100) and 30 ids take the walk
// (120 is not below 100).
QList<qsizetype> ImageLibrary::positionsOf(const IDSet& ids) const
{
    const Items& items = assets.get();
    QList<qsizetype> positions;
    if (ids.size() * 4 < items.size()) {
        for (const QUuid& id : ids)
            if (const std::optional<qsizetype> at = positionOf(id))
                positions.append(*at);
        std::sort(positions.begin(), positions.end());
        return positions;
    }
    QSet<QUuid> seen;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (ids.contains(items.at(i).id()) && !seen.contains(items.at(i).id())) {
            seen.insert(items.at(i).id());
            positions.append(i);
        }
    return positions;
}

// On a memory hit, or when no try is allowed and nothing is stored, done runs before this returns;
// otherwise it runs later from the main thread. It is not called if the library is destroyed in
// between.
void ImageLibrary::thumbnail(const ImageAsset& asset, double displayPixel, PictureDone done)
{
    const int bucket = thumbnailBucket(displayPixel);
    const QString key = thumbnailCacheKey(asset.path(), bucket);
    if (auto cached = ThumbnailCache::shared().object(key)) {
        done(cached);
        return;
    }
    const std::optional<QByteArray> stored = thumbnailStore.cachedData(asset.id());
    if (!stored) {
        makeThumbnail(asset, bucket, key, std::move(done));
        return;
    }
    QPointer<ImageLibrary> self(this);
    // The asset is captured by value, because the list it came from may be replaced while the job
    // runs.
    QThreadPool::globalInstance()->start([self, asset, bucket, key, data = *stored, done = std::move(done)] {
        std::optional<QImage> image = PictureShrink::decode(data, bucket);
        MainDelivery::post([self, asset, bucket, key, image = std::move(image), done] {
            if (!self)
                return;
            // Stored bytes that cannot be decoded do not end the request: the picture is made from
            // the file instead.
            if (!image) {
                self->makeThumbnail(asset, bucket, key, done);
                return;
            }
            ThumbnailCache::shared().insert(key, *image, ThumbnailStore::cacheCost(*image));
            ThumbnailCache::shared().removeStandIn(key);
            done(image);
        });
    });
}

// Makes the picture at full stored size and brings it to the bucket's size before posting, so that
// only storing and caching are left for the main thread. done gets nothing when no try is allowed,
// the item is gone or no picture came back.
void ImageLibrary::makeThumbnail(const ImageAsset& asset, int bucket, const QString& key, PictureDone done)
{
    // Checked before the service is asked, so a file that was given up or failed moments ago costs
    // no decode.
    if (!thumbnailTryAllowed(asset)) {
        done(std::nullopt);
        return;
    }
    QPointer<ImageLibrary> self(this);
    const QUuid id = asset.id();
    const QString path = asset.path();
    auto arrived = [self, id, path, bucket, key, done](Made made) {
        if (!self)
            return;
        ImageLibrary& library = *self;
        // The item may have been removed while its picture was made: storing the
        // picture then would leave a file of no item in the package.
        const ImageAsset* item = library.findItem(id);
        if (!item) {
            done(std::nullopt);
            return;
        }
        if (!made.result) {
            if (made.decodeFailed)
                library.noteThumbnailFailure(*item, made.stamp);
            done(std::nullopt);
            return;
        }
        const ThumbnailService::Result& result = *made.result;
        library.storeMadePicture(id, path, result.source, result.provisional, result.data, result.ext);
        ThumbnailCache::shared().insert(key, *made.sized, ThumbnailStore::cacheCost(*made.sized));
        ThumbnailCache::shared().removeStandIn(key);
        done(made.sized);
    };
    ThumbnailService::shared().generate(
        path, kGeneratedSide, true, [path, bucket, arrived](std::optional<ThumbnailService::Result> result) {
            Made made;
            if (result) {
                // The encoded bytes are decoded to the bucket's size first; the image itself is
                // scaled only when that fails.
                made.sized = PictureShrink::decode(result->data, bucket);
                if (!made.sized)
                    made.sized = PictureShrink::downscaled(result->image, bucket);
            } else {
                // The stamp is read before posting, so that the main thread need not examine the
                // file. It ties the failure to this state of the file.
                made.decodeFailed = ThumbnailService::shared().takeDecodeFailure(path);
                if (made.decodeFailed)
                    made.stamp = stampOf(path);
            }
            made.result = std::move(result);
            MainDelivery::post([arrived, made = std::move(made)] { arrived(made); });
        });
}

// Takes in a finished picture from any of the ways that make one: it clears the item's failure
// record, replaces the stored picture and announces the change. Returns false, with nothing
// stored, when the item is gone.
bool ImageLibrary::storeMadePicture(const QUuid& id, const QString& path, const PreviewSource& source,
    bool provisional, const QByteArray& data, const QString& ext)
{
    // An item removed while its picture was made would leave an orphan file in
    // the package.
    if (!findItem(id))
        return false;
    noteThumbnailMade(id);
    // The file name depends on the extension as well as the id, so storing alone would not replace
    // an old picture kept under another extension.
    thumbnailStore.removeCached(id);
    if (provisional)
        thumbnailStore.provisionalIDs.insert(id);
    thumbnailStore.store(ThumbnailStore::fileName(id, ext), data);
    // During an add the hook gets the last part of the path, "b.jpg" for "/a/b.jpg", and the
    // source the picture came from.
    if (addStage.get() != AddStage::none && hooks().firstPassTally)
        hooks().firstPassTally(*this, path.section(QLatin1Char('/'), -1), source);
    // While a scan, the reading of details or the whole-catalog pass is under way, no sharpening
    // is asked for here.
    if (provisional && !isScanning.get() && !detailsRunning && !thumbnailsLoading)
        askSharpen();
    notePictureMade();
    return true;
}

// Makes a new picture even if the item has one, without asking thumbnailTryAllowed. The memory
// copies are evicted only once the new picture is stored, so a failure leaves the old ones
// showing.
void ImageLibrary::remakePicture(const QUuid& id, const QString& path)
{
    QPointer<ImageLibrary> self(this);
    ThumbnailService::shared().generate(
        path, kGeneratedSide, false, [self, id, path](std::optional<ThumbnailService::Result> result) {
            const bool failed = !result && ThumbnailService::shared().takeDecodeFailure(path);
            const std::optional<FileStamp> stamp = failed ? stampOf(path) : std::nullopt;
            MainDelivery::post([self, id, path, result = std::move(result), failed, stamp] {
                if (!self)
                    return;
                if (result) {
                    if (self->storeMadePicture(
                            id, path, result->source, result->provisional, result->data, result->ext))
                        ImageLibrary::evictThumbnails(path, true);
                    return;
                }
                if (const ImageAsset* item = failed ? self->findItem(id) : nullptr)
                    self->noteThumbnailFailure(*item, stamp);
            });
        });
}

// Tells a tile whether to ask now, wait or stop, without starting a try. The saved mark is seeded
// first, so an item that failed for good in an earlier session reads as given up.
ImageLibrary::ThumbnailTryState ImageLibrary::thumbnailTryState(const ImageAsset& asset)
{
    seedKnownFailure(asset);
    const auto it = thumbnailFailures.constFind(asset.id());
    if (it == thumbnailFailures.constEnd())
        return { ThumbnailTry::tryNow, 0 };
    if (it->tries > 2)
        return { ThumbnailTry::givenUp, 0 };
    const double since = double(it->last.msecsTo(clock.now())) / 1000.0;
    // Counts down from the last failure: 1.5 seconds after it the wait is 2.5 seconds. At 3.9
    // seconds the wait is 0.3 rather than 0.1, which keeps a tile from asking again too quickly.
    return { ThumbnailTry::waitSeconds, std::max(kShortestTileWait, kTileWaitSeconds - since) };
}

// Decides whether a picture may be tried now and updates the failure record on the way. The check
// for a changed file comes before the tries limit, so even a given-up item gets a new chance once
// its file changes.
bool ImageLibrary::thumbnailTryAllowed(const ImageAsset& asset)
{
    if (stoppedIDs.contains(asset.id()))
        return false;
    // True only when the given-up record was added just now; later calls find that record and are
    // stopped by the tries limit.
    if (seedKnownFailure(asset))
        return false;
    const auto it = thumbnailFailures.find(asset.id());
    if (it == thumbnailFailures.end())
        return true;
    const std::optional<std::optional<FileStamp>> now = stampNow(asset);
    if (now && *now && it->stamp && stampsDiffer(*it->stamp, **now)) {
        // The file changed since it failed: try it afresh.
        thumbnailFailures.erase(it);
        if (cantShowIDs->contains(asset.id())) {
            IDSet cantShow = cantShowIDs.get();
            cantShow.remove(asset.id());
            cantShowIDs.set(std::move(cantShow));
        }
        const QUuid id = asset.id();
        // Taken before setSavedNoPicture, which may replace the list that holds the asset; the
        // asset must not be used after that call.
        const bool unplayable = knownUnplayableVideo(asset);
        if (asset.noPicture())
            setSavedNoPicture(id, std::nullopt);
        // A video still marked unplayable is refused even though its file changed, and the next
        // call seeds a given-up record for it again.
        return !unplayable;
    }
    if (it->tries >= kGiveUpTries)
        return false;
    if (double(it->last.msecsTo(clock.now())) / 1000.0 < kRetryAfterSeconds)
        return false;
    // The record was made before the file's stamp was known; filling it in now allows later
    // changes to be noticed.
    if (!it->stamp && now)
        it->stamp = *now;
    return true;
}

void ImageLibrary::noteThumbnailFailure(const ImageAsset& asset)
{
    noteThumbnailFailure(asset, std::nullopt);
}

// Counts one failed try. The third, or the first for the kinds that give up at once, is final: the
// stamp is then saved on the item, so that the file is not tried again until it changes.
void ImageLibrary::noteThumbnailFailure(const ImageAsset& item, const std::optional<FileStamp>& stamp)
{
    const ImageAsset asset = item; // the item may live in the list that changes below
    ThumbnailFailure record;
    if (const auto it = thumbnailFailures.constFind(asset.id()); it != thumbnailFailures.constEnd()) {
        record = *it;
    } else {
        record = ThumbnailFailure { 0, distantPast(), std::nullopt };
        if (const auto known = stampNow(asset))
            record.stamp = *known;
    }
    // A stamp already in the record is kept, because later changes are measured against the file
    // as it first failed.
    if (!record.stamp)
        record.stamp = stamp;
    record.tries += 1;
    record.last = clock.now();
    const bool atOnce = givesUpAtOnce(asset.mediaKind());
    if (atOnce)
        record.tries = kGiveUpTries;
    thumbnailFailures.insert(asset.id(), record);
    if (record.tries < kGiveUpTries)
        return;
    if (!atOnce)
        noteCantShow(asset.id());
    std::optional<FileStamp> mark = record.stamp;
    if (!mark) {
        if (const auto known = stampNow(asset))
            mark = *known;
    }
    // Without a stamp yet, the lookup saves the mark when the stamp arrives.
    if (mark)
        setSavedNoPicture(asset.id(), mark);
}

// Undoes what a failure left behind: the record, the entry in cantShowIDs and the mark saved on
// the item.
void ImageLibrary::noteThumbnailMade(const QUuid& id)
{
    if (thumbnailFailures.remove(id) > 0 && cantShowIDs->contains(id)) {
        IDSet cantShow = cantShowIDs.get();
        cantShow.remove(id);
        cantShowIDs.set(std::move(cantShow));
    }
    const ImageAsset* item = findItem(id);
    if (item && item->noPicture())
        setSavedNoPicture(id, std::nullopt);
}

// The file's stamp is not looked up again here: a saved mark is trusted until
// the item's picture is made by other means or its tries are reset.
bool ImageLibrary::seedKnownFailure(const ImageAsset& asset)
{
    // Returns true only if this call adds a record. An existing one gives false whatever its
    // count, and the caller must look at it.
    if (thumbnailFailures.contains(asset.id()))
        return false;
    std::optional<FileStamp> stamp;
    if (!knownUnplayableVideo(asset)) {
        if (!asset.noPicture())
            return false;
        const std::optional<std::optional<FileStamp>> now = stampNow(asset);
        // Until the file's stamp is known the saved mark is trusted.
        if (now && (!*now || stampsDiffer(*asset.noPicture(), **now))) {
            // The file changed or cannot be examined, so the mark no longer counts and the item is
            // treated as one that has not failed. The list may be replaced here, so the asset is
            // not used afterwards.
            setSavedNoPicture(asset.id(), std::nullopt);
            return false;
        }
        stamp = asset.noPicture();
    }
    // The record starts at the tries limit, so no try is spent. The saved stamp goes with it,
    // which lets thumbnailTryAllowed notice a changed file.
    thumbnailFailures.insert(asset.id(), ThumbnailFailure { kGiveUpTries, distantPast(), stamp });
    if (!givesUpAtOnce(asset.mediaKind()))
        noteCantShow(asset.id());
    return true;
}

// Answers from memory and leaves reading the disk to a background lookup. The outer optional is
// empty while the stamp has not been looked up yet; the inner one is empty when the file could not
// be examined.
std::optional<std::optional<FileStamp>> ImageLibrary::stampNow(const ImageAsset& asset)
{
    const auto it = m_knownStamps.constFind(asset.id());
    if (it == m_knownStamps.constEnd()) {
        askStamp(asset.id(), asset.path());
        return std::nullopt;
    }
    const std::optional<FileStamp> stamp = it->stamp;
    // An answer older than 3 seconds is still returned, and a newer one is asked for so that a
    // later call sees it.
    if (double(it->at.msecsTo(clock.now())) / 1000.0 > kStampFreshSeconds)
        askStamp(asset.id(), asset.path());
    return stamp;
}

// Asks are keyed by id, so repeated asks for an item become one with the latest path. The running
// flag stays set until the queue is empty, which keeps it to one batch at a time.
void ImageLibrary::askStamp(const QUuid& id, const QString& path)
{
    m_stampAsks.insert(id, path);
    if (m_stampLookupRunning)
        return;
    m_stampLookupRunning = true;
    lookUpStamps();
}

// One batch at a time off the main thread, until no ask is waiting.
void ImageLibrary::lookUpStamps()
{
    if (m_stampAsks.isEmpty()) {
        m_stampLookupRunning = false;
        return;
    }
    // The queue is emptied in one go; asks that come while this batch is being read gather for the
    // next.
    const IDMap<QString> batch = std::exchange(m_stampAsks, {});
    QPointer<ImageLibrary> self(this);
    QThreadPool::globalInstance()->start([self, batch] {
        IDMap<std::optional<FileStamp>> found;
        for (auto it = batch.constBegin(); it != batch.constEnd(); ++it)
            found.insert(it.key(), stampOf(it.value()));
        MainDelivery::post([self, found] {
            if (!self)
                return;
            const QDateTime at = self->clock.now();
            for (auto it = found.constBegin(); it != found.constEnd(); ++it) {
                self->m_knownStamps.insert(it.key(), KnownStamp { it.value(), at });
                const auto record = self->thumbnailFailures.find(it.key());
                // Only a record without a stamp is filled. Overwriting one would hide that the
                // file changed after it failed.
                if (record == self->thumbnailFailures.end() || record->stamp || !it.value())
                    continue;
                record->stamp = it.value();
                const int tries = record->tries;
                // Saves the mark that noteThumbnailFailure had to leave out because no stamp was
                // known then.
                if (tries > 2)
                    self->setSavedNoPicture(it.key(), it.value());
            }
            // Called even when nothing waits, since the empty case is what clears the running
            // flag.
            self->lookUpStamps();
        });
    });
}

void ImageLibrary::noteCantShow(const QUuid& id)
{
    // Returning early avoids setting cantShowIDs again with the same contents.
    if (cantShowIDs->contains(id))
        return;
    IDSet cantShow = cantShowIDs.get();
    cantShow.insert(id);
    cantShowIDs.set(std::move(cantShow));
}

// Sets or clears the mark on the first item with this id. The whole list is replaced, so pointers
// from findItem are no longer valid after a change.
void ImageLibrary::setSavedNoPicture(const QUuid& id, const std::optional<FileStamp>& stamp)
{
    // Copies: the arguments may live in the list being replaced.
    const QUuid target = id;
    const std::optional<FileStamp> value = stamp;
    Items items = assets.get();
    for (ImageAsset& asset : items) {
        if (asset.id() != target)
            continue;
        // An equal mark leaves the list and its revision alone, which also spares a rebuild of the
        // index in positionOf.
        if (asset.noPicture() == value)
            return;
        asset.setNoPicture(value);
        assets.set(std::move(items));
        return;
    }
}

// ---- The picture passes

namespace {

constexpr double kPassSide = 1024;
constexpr double kProgressEverySeconds = 0.016;

WorkTier::Tier tierNow()
{
    return WorkTier::shared().tier.get();
}

// Pictures under way at once: 4 at the normal tier, else 1.
int passWidth()
{
    return tierNow() == WorkTier::Tier::normal ? 4 : 1;
}

// Counts from the first call, so only differences between two readings mean anything.
double uptimeSeconds()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

// State of one background run that makes missing stored pictures. Callbacks share ownership, so it
// can outlive its own end; late ones see from ended or cancelled that they must change nothing.
struct ImageLibrary::WarmPass {
    bool wholeCatalog = false;
    // The value of m_addWarmEpoch when the batch was asked for. Once the two differ, the batch is
    // out of date.
    std::uint64_t epoch = 0;
    IDSet ids; // a batch pass: the items asked for
    QList<ImageAsset> items;
    qsizetype cursor = 0;
    // Started pictures whose results have not yet come back to the main thread.
    int underWay = 0;
    int done = 0;
    bool cancelled = false;
    // Set once by warmEnd, however the pass finished, while cancelled keeps it from being reported
    // as complete.
    bool ended = false;
    // Starts below zero so that the first step publishes at once.
    double lastPublish = -1;
    std::vector<ThumbnailService::Ticket> tickets;
    // Set while the pass waits for the tier to leave minimal; warmStep does nothing during that
    // time.
    std::shared_ptr<WorkTier::Park> park;
};

void ImageLibrary::warmNewlyAdded(const IDSet& ids)
{
    if (ids.isEmpty() || isClosed)
        return;
    // Only the ids are kept. The items are looked up when the batch's turn comes, so those removed
    // by then drop out.
    auto pass = std::make_shared<WarmPass>();
    pass->ids = ids;
    pass->epoch = m_addWarmEpoch;
    m_addWarmQueue.append(pass);
    if (!m_addWarmRunning)
        runNextAddWarm();
}

// Batch passes run one after another, in the order they were asked for.
void ImageLibrary::runNextAddWarm()
{
    while (!m_addWarmQueue.isEmpty() && m_addWarmQueue.first()->epoch != m_addWarmEpoch)
        m_addWarmQueue.removeFirst();
    if (m_addWarmQueue.isEmpty()) {
        m_addWarmRunning.reset();
        return;
    }
    const std::shared_ptr<WarmPass> pass = m_addWarmQueue.takeFirst();
    // Set before the drive check, so that batches asked for meanwhile join the queue instead of
    // starting beside this one.
    m_addWarmRunning = pass;
    QList<ImageAsset> items;
    for (const ImageAsset& item : assets.get())
        if (pass->ids.contains(item.id()))
            items.append(item);
    // Files on network drives wait for the whole-catalog pass: an add must not
    // read them while it lists their folders.
    auto network = onNetworkDrive ? onNetworkDrive : std::function<bool(const QString&)>(&isOnNetworkDrive);
    QPointer<ImageLibrary> self(this);
    QThreadPool::globalInstance()->start([self, pass, items, network] {
        QList<ImageAsset> local;
        for (const ImageAsset& item : items)
            if (!network(item.path()))
                local.append(item);
        MainDelivery::post([self, pass, local] {
            if (!self || pass->ended)
                return;
            // A batch with nothing to do must still go through warmEnd, which starts the next one
            // in the queue.
            if (local.isEmpty() || pass->cancelled || pass->epoch != self->m_addWarmEpoch) {
                self->warmEnd(pass);
                return;
            }
            pass->items = local;
            self->warmStep(pass);
        });
    });
}

void ImageLibrary::stopAddWarm()
{
    // The epoch is raised and the queue emptied before warmEnd, because warmEnd goes on to the
    // next batch and must find none.
    ++m_addWarmEpoch;
    m_addWarmQueue.clear();
    if (const std::shared_ptr<WarmPass> running = m_addWarmRunning) {
        running->cancelled = true;
        warmEnd(running);
    }
}

void ImageLibrary::stopPicturePasses()
{
    stopAddWarm();
    if (const std::shared_ptr<WarmPass> pass = m_warmPass) {
        pass->cancelled = true;
        warmEnd(pass);
        // warmEnd does not report a cancelled pass, so the progress is closed here at the count
        // reached.
        thumbnailProgress->finish(pass->done);
    }
}

// Starts a pass over the items as they are now; items added later are not in it. It replaces an
// earlier whole-catalog pass and stops the batches.
void ImageLibrary::warmAllThumbnails()
{
    if (isClosed || isScanning.get())
        return;
    if (const std::shared_ptr<WarmPass> old = m_warmPass) {
        // Cancelled first, so that warmEnd does not report the old pass as completed.
        old->cancelled = true;
        warmEnd(old);
    }
    stopAddWarm();
    auto pass = std::make_shared<WarmPass>();
    pass->wholeCatalog = true;
    pass->items = assets.get();
    if (addStage.get() != AddStage::none)
        setAddStage(AddStage::previews);
    thumbnailProgress->begin(int(pass->items.size()));
    userInteractedSinceLoad.set(false);
    m_warmPass = pass;
    thumbnailsLoading = true;
    ++sweepRunning;
    warmStep(pass);
}

// Drives a pass: it starts pictures until passWidth are under way, and runs again after each
// result. With width 4 and ten items, four start and each result lets the next begin. If the tier
// drops, nothing new starts until few enough are left.
void ImageLibrary::warmStep(const std::shared_ptr<WarmPass>& pass)
{
    if (pass->ended || pass->park)
        return;
    const qsizetype count = pass->items.size();
    while (pass->cursor < count && pass->underWay < passWidth()) {
        // A closed catalog ends its passes.
        if (isClosed)
            pass->cancelled = true;
        if (pass->cancelled || (!pass->wholeCatalog && pass->epoch != m_addWarmEpoch)) {
            warmEnd(pass);
            return;
        }
        if (tierNow() == WorkTier::Tier::minimal) {
            // A batch pass ends here instead of waiting, which also lets the queue move on.
            if (!pass->wholeCatalog) {
                warmEnd(pass);
                return;
            }
            // The whole-catalog pass waits for a lighter tier and goes on.
            QPointer<ImageLibrary> self(this);
            // The park is cleared before warmStep is called, since warmStep returns at once while
            // one is set.
            pass->park = WorkTier::shared().waitWhileMinimal([self, pass] {
                MainDelivery::post([self, pass] {
                    pass->park.reset();
                    if (self)
                        self->warmStep(pass);
                });
            });
            // Leaves only the loop, so the progress below is still published; the set park keeps
            // the pass from ending.
            break;
        }
        const ImageAsset item = pass->items.at(pass->cursor++);
        // Items with a stored picture, or with no try allowed, count as done at once so that the
        // progress can reach the total.
        if (thumbnailStore.hasCached(item.id()) || !thumbnailTryAllowed(item)) {
            if (pass->wholeCatalog)
                ++pass->done;
            continue;
        }
        ++pass->underWay;
        QPointer<ImageLibrary> self(this);
        const QUuid id = item.id();
        const QString path = item.path();
        // The ticket is kept so that warmEnd can cancel the picture.
        pass->tickets.push_back(ThumbnailService::shared().generate(path, kPassSide, pass->wholeCatalog,
            [self, pass, id, path](std::optional<ThumbnailService::Result> r) {
                const bool failed = !r && ThumbnailService::shared().takeDecodeFailure(path);
                MainDelivery::post([self, pass, id, path, r = std::move(r), failed]() mutable {
                    if (self)
                        self->warmResult(pass, id, path, std::move(r), failed);
                });
            }));
    }
    if (pass->wholeCatalog) {
        const double now = uptimeSeconds();
        // Publishes at most about every 16 milliseconds, but the last count goes out in any case.
        if (pass->done == count || now - pass->lastPublish >= kProgressEverySeconds) {
            thumbnailProgress->done.set(pass->done);
            pass->lastPublish = now;
        }
    }
    // The last item may be started long before its picture is back, so both the cursor and
    // underWay must show the end.
    if (pass->underWay == 0 && pass->cursor >= count && !pass->park)
        warmEnd(pass);
}

void ImageLibrary::warmResult(const std::shared_ptr<WarmPass>& pass, const QUuid& id, const QString& path,
    std::optional<ThumbnailService::Result> result, bool decodeFailed)
{
    // Lowered before the checks, as this picture is no longer under way whatever becomes of the
    // pass.
    --pass->underWay;
    if (pass->ended || pass->cancelled)
        return;
    if (!result) {
        if (decodeFailed)
            for (const ImageAsset& item : std::as_const(pass->items))
                if (item.id() == id) {
                    noteThumbnailFailure(item, stampOf(path));
                    break;
                }
    } else {
        // Only the whole-catalog pass keeps a provisional mark.
        storeMadePicture(
            id, path, result->source, pass->wholeCatalog && result->provisional, result->data, result->ext);
    }
    if (pass->wholeCatalog)
        ++pass->done;
    warmStep(pass);
}

// Ends a pass once, whether it completed, was cancelled or was given up; further calls do nothing.
// A finished batch starts the next one, and a completed whole-catalog pass reports its count.
void ImageLibrary::warmEnd(const std::shared_ptr<WarmPass>& pass)
{
    if (pass->ended)
        return;
    pass->ended = true;
    if (pass->park) {
        pass->park->cancel();
        pass->park.reset();
    }
    // Pictures still under way are not applied.
    for (const ThumbnailService::Ticket& ticket : std::exchange(pass->tickets, {}))
        ThumbnailService::shared().cancel(ticket);
    if (!pass->wholeCatalog) {
        if (m_addWarmRunning == pass)
            runNextAddWarm();
        return;
    }
    --sweepRunning;
    // The loading flag belongs to the pass held in m_warmPass, so another pass must not clear it.
    if (m_warmPass == pass) {
        m_warmPass.reset();
        thumbnailsLoading = false;
    }
    if (pass->cancelled)
        return;
    const int count = int(pass->items.size());
    thumbnailProgress->finish(count);
    previewsEnded(count);
}

} // namespace vt
