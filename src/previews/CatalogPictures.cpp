/*
 * Serves pictures of catalog items at stepped sizes, going from the shared memory cache to the
 * catalog's store and then to the picture maker. Reading and decoding stored pictures runs on the
 * work pool, and results come back through the main-thread delivery, where the library, the store
 * and the failure notes are touched. As items can vanish meanwhile, they are looked up again by id
 * on arrival. Eviction, carrying over and turning walk the same sizes, so cached pictures follow
 * changes to their file. The picture passes and sharpening are handed to helper objects.
 */
#include "previews/CatalogPictures.h"

#include "library/ImageLibrary.h"
#include "library/Orientation.h"
#include "platform/MainDelivery.h"
#include "platform/WorkPool.h"
#include "previews/GridDecodeService.h"
#include "previews/PictureEncoding.h"
#include "previews/PictureShrink.h"
#include "previews/PreviewSharpening.h"
#include "previews/PreviewSource.h"
#include "previews/StampLookups.h"
#include "previews/ThumbnailCache.h"
#include "previews/WarmPasses.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vt {

namespace {

constexpr int kBucketStep = 64;
constexpr int kLargestBucket = 1024;
// As large as the largest bucket, so that one stored picture can be shrunk for any of them.
constexpr double kGeneratedSide = 1024;

QString fileURLText(const QString& path)
{
    return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
}

// What the picture maker handed back, ready for the main thread.
struct Made {
    // Empty when no picture could be made; the failure flag and the stamp below are filled in only
    // then.
    std::optional<ThumbnailService::Result> result;
    std::optional<QImage> sized; // at the bucket's size
    bool decodeFailed = false;
    std::optional<FileStamp> stamp; // of a file that failed
};

} // namespace

// The helpers receive this object while it is still being built: members declared after them, such
// as the first-pass tally, do not exist yet when their constructors run.
CatalogPictures::CatalogPictures(ImageLibrary& library)
    : m_library(library)
    , m_tries(std::make_unique<PictureTries>(library))
    , m_warmPasses(std::make_unique<WarmPasses>(library, *this))
    , m_sharpening(std::make_unique<PreviewSharpening>(library, *this))
{
    // The status bar names the kind of picture work that takes the most time.
    m_library.thumbnailProgress->takeSecond = [] { return PreviewWork::shared().takeSecond(); };
    // Neither hook captures this object, so they stay valid if the progress object outlives it.
    m_library.thumbnailProgress->resetWork = [] { PreviewWork::shared().reset(); };
}

// Defined here because the header only declares the helper types, and their owning pointers need
// the full types to delete them.
CatalogPictures::~CatalogPictures() = default;

int CatalogPictures::thumbnailBucket(double displayPixel)
{
    // Written as a negation so that NaN, which fails every comparison, also ends at 64. Both
    // limits are tested before the conversion to int, which a huge size would overflow. Examples:
    // 64 stays 64, 65 and 100 give 128, 1025 gives 1024.
    if (!(displayPixel > kBucketStep))
        return kBucketStep;
    if (!(displayPixel < kLargestBucket))
        return kLargestBucket;
    return int(std::ceil(displayPixel / kBucketStep)) * kBucketStep;
}

QString CatalogPictures::thumbnailCacheKey(const QString& path, int bucket)
{
    return fileURLText(path) + QLatin1Char('#') + QString::number(bucket);
}

std::optional<QImage> CatalogPictures::cached(const QString& key) const
{
    return ThumbnailCache::shared().object(key);
}

std::optional<QImage> CatalogPictures::standIn(const QString& key) const
{
    return ThumbnailCache::shared().standIn(key);
}

int CatalogPictures::evictThumbnails(const QString& path, bool keepStandIn)
{
    auto& cache = ThumbnailCache::shared();
    int kept = 0;
    // The sides are tried one by one, 16 in all, as the key contains the side.
    for (int side = kBucketStep; side <= kLargestBucket; side += kBucketStep) {
        const QString key = thumbnailCacheKey(path, side);
        if (keepStandIn) {
            if (const std::optional<QImage> cached = cache.object(key)) {
                cache.setStandIn(key, *cached);
                ++kept;
                // A later eviction's stand-in under the key is left alone.
                const qint64 picture = cached->cacheKey();
                // The removal remembers which picture it was scheduled for. If a file is evicted
                // at 0 and again at 20 seconds, the first timer finds the second picture at 30
                // seconds and leaves it; the second timer removes it at 50.
                auto removal = [key, picture] {
                    auto& shared = ThumbnailCache::shared();
                    const std::optional<QImage> standIn = shared.standIn(key);
                    if (standIn && standIn->cacheKey() == picture)
                        shared.removeStandIn(key);
                };
                if (seams.scheduleStandInRemoval)
                    seams.scheduleStandInRemoval(kStandInMilliseconds, std::move(removal));
                else
                    QTimer::singleShot(
                        kStandInMilliseconds, QCoreApplication::instance(), std::move(removal));
            }
        }
        cache.remove(key);
        // A decode under way may have read the old file, so it is cancelled even at a side that
        // had nothing cached.
        GridDecodeService::shared().cancel(key);
    }
    return kept;
}

// Copies the cached pictures to the keys of the new path; the entries of the old path stay until
// they are evicted. Sides without a cached picture are skipped.
void CatalogPictures::carryThumbnails(const QString& from, const QString& to)
{
    auto& cache = ThumbnailCache::shared();
    for (int side = kBucketStep; side <= kLargestBucket; side += kBucketStep) {
        if (const std::optional<QImage> cached = cache.object(thumbnailCacheKey(from, side)))
            cache.insert(thumbnailCacheKey(to, side), *cached, PictureEncoding::cacheCost(*cached));
    }
}

std::optional<QImage> CatalogPictures::warmThumbnail(const QString& path, double points, double backingScale)
{
    const double pixels = points * backingScale;
    // 100 points at a scale of 2 are 200 pixels and map to side 256. If that is not cached, side
    // 1024 is tried and the sides between are not. A size under one pixel maps to 64.
    int side = kBucketStep;
    if (pixels >= 1)
        side = std::min(kLargestBucket, int(std::ceil(pixels / kBucketStep)) * kBucketStep);
    auto& cache = ThumbnailCache::shared();
    if (std::optional<QImage> cached = cache.object(thumbnailCacheKey(path, side)))
        return cached;
    if (side != kLargestBucket)
        return cache.object(thumbnailCacheKey(path, kLargestBucket));
    return std::nullopt;
}

void CatalogPictures::rotateCachedThumbnails(const QUuid& id, const QString& path, int quarterTurnsCW)
{
    // Full turns drop out: 5 becomes 1, and 4 becomes 0 and ends the call.
    const int turns = quarterTurnsCW % 4; // keeps the sign: -1 stays -1
    if (turns == 0)
        return;
    auto& cache = ThumbnailCache::shared();
    for (int side = kBucketStep; side <= kLargestBucket; side += kBucketStep) {
        const QString key = thumbnailCacheKey(path, side);
        // A decode in flight could deliver the picture in its old orientation after the turn.
        GridDecodeService::shared().cancel(key);
        const std::optional<QImage> cached = cache.object(key);
        if (!cached)
            continue;
        QImage picture = Orientation::rotate(*cached, turns);
        // A picture that cannot be turned stays cached as it was. A turned one gets its pixel
        // ratio set again, so that it keeps its display size.
        if (picture.isNull())
            picture = *cached;
        else
            picture.setDevicePixelRatio(cached->devicePixelRatio());
        cache.insert(key, picture, PictureEncoding::cacheCost(picture));
    }

    ThumbnailStore& store = m_library.thumbnailStore;
    // Read where it is turned, as the package may lie on a share that does not answer.
    const ThumbnailStore::Fetch fetch = store.fetch(id);
    if (!fetch)
        return;
    const bool provisional = store.provisionalIDs.contains(id);
    // Removed before the background work starts, after the fetch was taken. A picture found under
    // the id on delivery must therefore be a newer one, which is what the check there relies on.
    store.removeCached(id);
    QPointer<CatalogPictures> self(this);
    WorkPool::start([self, id, fetch, quarterTurnsCW, provisional] {
        // Each failure in this task returns without putting anything back, so the item is then
        // left without the stored picture removed above.
        const std::optional<QByteArray> data = fetch();
        if (!data)
            return;
        const std::optional<QImage> image = PictureShrink::decode(*data, 65536); // whole size
        if (!image || image->isNull())
            return;
        const QImage turned = Orientation::rotate(*image, quarterTurnsCW);
        if (turned.isNull())
            return;
        std::optional<PictureEncoding::Encoded> encoded = PictureEncoding::encode(turned);
        if (!encoded)
            return;
        MainDelivery::post([self, id, provisional, encoded = std::move(*encoded)] {
            if (!self)
                return;
            ImageLibrary& library = self->m_library;
            // A picture made meanwhile wins; a removed item keeps no picture.
            if (library.thumbnailStore.hasCached(id) || !library.item(id))
                return;
            library.thumbnailStore.put(encoded.data, encoded.ext, id, provisional);
            if (provisional && !library.isScanning.get() && !library.detailsRunning
                && !library.thumbnailsLoading)
                library.sharpenPreviews();
            ++library.cacheRevision;
        });
    });
}

void CatalogPictures::thumbnail(const ImageAsset& asset, double displayPixel, PictureDone done)
{
    // The bucket and key are worked out once here and passed down, so the picture ends up under
    // the very key that was looked up.
    const int bucket = thumbnailBucket(displayPixel);
    const QString key = thumbnailCacheKey(asset.path(), bucket);
    if (auto cached = ThumbnailCache::shared().object(key)) {
        done(cached);
        return;
    }
    fromStoreOrMade(asset, bucket, key, std::move(done));
}

void CatalogPictures::tilePicture(
    const QString& key, const ImageAsset& asset, double displayPixel, PictureDone done)
{
    GridDecodeService::shared().image(key, asset, displayPixel, *this, std::move(done));
}

void CatalogPictures::decodeOrMake(const ImageAsset& asset, double displayPixel, PictureDone done)
{
    // Rebuilds the key from the asset and the size, so a new picture lands where thumbnail() looks
    // for it.
    const int bucket = thumbnailBucket(displayPixel);
    fromStoreOrMade(asset, bucket, thumbnailCacheKey(asset.path(), bucket), std::move(done));
}

void CatalogPictures::fromStoreOrMade(
    const ImageAsset& asset, int bucket, const QString& key, PictureDone done)
{
    // A picture not in memory is read where it is decoded: the package may
    // lie on a share that does not answer.
    ThumbnailStore::Fetch fetch = m_library.thumbnailStore.fetch(asset.id());
    // Nothing stored: the picture maker is asked straight away, without a trip through the work
    // pool.
    if (!fetch) {
        makeThumbnail(asset, bucket, key, std::move(done));
        return;
    }
    // The guarded pointer is tested only in the delivery on the main thread, where this object
    // lives; the pool task itself just passes it on.
    QPointer<CatalogPictures> self(this);
    WorkPool::start([self, asset, bucket, key, fetch, done = std::move(done)] {
        const std::optional<QByteArray> data = fetch();
        std::optional<QImage> image = data ? PictureShrink::decode(*data, bucket) : std::nullopt;
        MainDelivery::post([self, asset, bucket, key, image = std::move(image), done] {
            if (!self)
                return;
            // Stored data that cannot be read or decoded is treated like a missing picture and
            // made anew.
            if (!image) {
                self->makeThumbnail(asset, bucket, key, done);
                return;
            }
            ThumbnailCache::shared().insert(key, *image, PictureEncoding::cacheCost(*image));
            // Dropped only once the new picture is in the cache, so a view asking in between still
            // finds one of the two.
            ThumbnailCache::shared().removeStandIn(key);
            done(image);
        });
    });
}

void CatalogPictures::makeThumbnail(const ImageAsset& asset, int bucket, const QString& key, PictureDone done)
{
    // A refused try answers inside this call, so `done` can run before the request returns even
    // though no picture was cached.
    if (!m_tries->thumbnailTryAllowed(asset)) {
        done(std::nullopt);
        return;
    }
    QPointer<CatalogPictures> self(this);
    // The id and path are copied because the asset is a reference that may not last until the
    // picture arrives.
    const QUuid id = asset.id();
    const QString path = asset.path();
    auto arrived = [self, id, key, done](Made made) {
        if (!self)
            return;
        // The item may have been removed while its picture was made: storing the
        // picture then would leave a file of no item in the package.
        const ImageAsset* item = self->m_library.item(id);
        if (!item) {
            done(std::nullopt);
            return;
        }
        if (!made.result) {
            // Only a decode failure is noted against the item, together with the file's stamp;
            // other failures leave no note here.
            if (made.decodeFailed)
                self->m_tries->noteThumbnailFailure(*item, made.stamp);
            done(std::nullopt);
            return;
        }
        const ThumbnailService::Result& result = *made.result;
        // The result needs no check, as the item was found just above in the same main-thread
        // call.
        self->storeMadePicture(id, result.provisional, result.data, result.ext);
        ThumbnailCache::shared().insert(key, *made.sized, PictureEncoding::cacheCost(*made.sized));
        ThumbnailCache::shared().removeStandIn(key);
        done(made.sized);
    };
    // The picture is asked for at side 1024 whatever the bucket. A request for bucket 128 thus
    // stores the large picture and caches the one shrunk to 128.
    ThumbnailService::shared().generate(
        path, kGeneratedSide, true, [path, bucket, arrived](std::optional<ThumbnailService::Result> result) {
            Made made;
            if (result) {
                // The encoded data is tried first, the same bytes that go into the store; the
                // maker's image is the fallback.
                made.sized = PictureShrink::decode(result->data, bucket);
                if (!made.sized)
                    made.sized = PictureShrink::downscaled(result->image, bucket);
            } else {
                made.decodeFailed = ThumbnailService::shared().takeDecodeFailure(path);
                // Taken right at the failure, before the hop to the main thread, so that it
                // describes the file as close as possible to the moment it failed.
                if (made.decodeFailed)
                    made.stamp = StampLookups::stampOf(path);
            }
            // Moved last, since the shrinking above still reads the result.
            made.result = std::move(result);
            MainDelivery::post([arrived, made = std::move(made)] { arrived(made); });
        });
}

bool CatalogPictures::storeMadePicture(
    const QUuid& id, bool provisional, const QByteArray& data, const QString& ext)
{
    // An item removed while its picture was made would leave an orphan file in
    // the package.
    if (!m_library.item(id))
        return false;
    m_tries->noteThumbnailMade(id);
    ThumbnailStore& store = m_library.thumbnailStore;
    // The removal goes by id and has to come before the store: run afterwards, it would take the
    // new picture with it.
    store.removeCached(id);
    if (provisional)
        store.provisionalIDs.insert(id);
    store.store(ThumbnailStore::fileName(id, ext), data);
    if (provisional && !m_library.isScanning.get() && !m_library.detailsRunning
        && !m_library.thumbnailsLoading)
        m_library.sharpenPreviews();
    m_library.notePictureMade();
    return true;
}

void CatalogPictures::warmNewlyAdded(const IDSet& ids)
{
    // This and the four methods after it only forward the library's calls to the helper that owns
    // the running work.
    m_warmPasses->warmNewlyAdded(ids);
}

void CatalogPictures::warmAllThumbnails()
{
    m_warmPasses->warmAllThumbnails();
}

void CatalogPictures::stopPicturePasses()
{
    m_warmPasses->stopPicturePasses();
}

void CatalogPictures::sharpenPreviews()
{
    m_sharpening->sharpenPreviews();
}

void CatalogPictures::stopSharpening(const QString& why)
{
    m_sharpening->stopSharpening(why);
}

void CatalogPictures::noteFirstPass(const QString& fileName, const PreviewSource& source)
{
    m_firstPassTally.note(fileName, source);
}

void CatalogPictures::clearFirstPassTally()
{
    // The tally and the shared work timings are cleared together, so both start from the same
    // moment.
    m_firstPassTally = {};
    PreviewWork::shared().reset();
}

QStringList CatalogPictures::takeFirstPassLines()
{
    if (m_firstPassTally.isEmpty())
        return {};
    // The exchange leaves an empty tally behind, so the lines are handed out once and a second
    // call gives an empty list until new pictures are noted.
    return std::exchange(m_firstPassTally, {}).lines();
}

} // namespace vt
