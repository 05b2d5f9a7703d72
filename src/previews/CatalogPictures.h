#pragma once

#include "library/PictureRole.h"
#include "previews/PictureTries.h"
#include "previews/PreviewSource.h"
#include "previews/ThumbnailService.h"

#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace vt {

class ImageAsset;
class ImageLibrary;
class PreviewSharpening;
class WarmPasses;

// The pictures of one catalog's items: the tile pictures asked for by the
// grid, the list and the other views, from the shared memory cache, else
// decoded from the catalog's store, else newly made and stored; the failed
// tries; the picture passes; and the sharpening of provisional pictures. The
// library keeps the store and the published progress; the library's picture
// hand-overs come here. Made per catalog by its work, on the main thread.
//
// A picture is asked for at a size bucket: the display size rounded up to a
// multiple of 64, from 64 to 1024. The memory cache keys a picture by the file
// URL's text, "#" and the bucket.
class CatalogPictures : public QObject, public PictureRole {
    Q_OBJECT
public:
    using IDSet = QSet<QUuid>;
    using PictureDone = std::function<void(std::optional<QImage>)>;
    using ThumbnailTry = PictureTries::ThumbnailTry;
    using ThumbnailTryState = PictureTries::ThumbnailTryState;

    // What the pictures touch outside the library; tests put their own in.
    struct Seams {
        // Whether a path lies on a network drive; empty: isOnNetworkDrive.
        std::function<bool(const QString& path)> onNetworkDrive;
        // Runs the removal of an old stand-in later; empty: a main-thread timer.
        std::function<void(int milliseconds, std::function<void()> removal)> scheduleStandInRemoval;
        // Sharpening: makes a picture from the whole photo; empty: the shared
        // thumbnail service.
        std::function<ThumbnailService::Ticket(const QString& path, ThumbnailService::Done done)> generate;
        // Sharpening and the picture passes: whether a path's drive is known not
        // to answer; empty: DriveStatus.
        std::function<bool(const QString& path)> driveKnownUnreachable;
        // The picture passes: whether a folder of items' files is there, asked off
        // the main thread; empty: AbsentFolders::thereOnDisk.
        std::function<bool(const QString& folder)> folderThere;
        int embedPollMilliseconds = 500;
        int announceMilliseconds = 500;
    };
    Seams seams;

    static constexpr int kStandInMilliseconds = 30000;

    explicit CatalogPictures(ImageLibrary& library);
    ~CatalogPictures() override;
    CatalogPictures(const CatalogPictures&) = delete;
    CatalogPictures& operator=(const CatalogPictures&) = delete;

    static int thumbnailBucket(double displayPixel);
    // The file URL's text, "#" and the bucket.
    static QString thumbnailCacheKey(const QString& path, int bucket);

    // --- Looking up and asking for pictures
    // The picture the memory cache holds under the key.
    std::optional<QImage> cached(const QString& key) const;
    // The stand-in kept under the key while a new picture is made.
    std::optional<QImage> standIn(const QString& key) const;
    // An already decoded picture of the file for a size in points: under the
    // side the size maps to, else under the largest side. Never decodes; any thread.
    static std::optional<QImage> warmThumbnail(const QString& path, double points, double backingScale);
    // The one picture request of cells, pins and the media view: from the
    // memory cache, else decoded from the catalog's store, else newly made and
    // stored. `done` runs on the main thread, at once for a cached picture; it
    // is not called when the pictures are gone first.
    void thumbnail(const ImageAsset& asset, double displayPixel, PictureDone done);
    // A tile's picture the grid found no cached picture for under `key`:
    // through the shared decode gate, one decode per key, the tiles asked for
    // last first; every requester of the key gets the same picture.
    void tilePicture(const QString& key, const ImageAsset& asset, double displayPixel, PictureDone done);
    // The request without the memory cache look-up, for a caller that has just
    // looked: decoded from the store, else newly made and stored.
    void decodeOrMake(const ImageAsset& asset, double displayPixel, PictureDone done);

    // --- Pictures of a file that changed
    // Drops the cached pictures of a file at every side and abandons their
    // decodes in flight; with `keepStandIn` each stays as a stand-in until its
    // new picture arrives, for at most kStandInMilliseconds. Gives the number of
    // stand-ins kept.
    int evictThumbnails(const QString& path, bool keepStandIn) override;
    void carryThumbnails(const QString& from, const QString& to) override;
    // After an orientation write: turns the file's cached pictures and its
    // stored picture by the quarter turns (clockwise positive) between the old
    // orientation and the new; the stored one is turned in the background and
    // put back later unless a picture was stored meanwhile.
    void rotateCachedThumbnails(const QUuid& id, const QString& path, int quarterTurnsCW) override;
    // Stores a picture made for the item and forgets its failures; false when
    // the item is gone. A provisional picture asks the library for sharpening,
    // as every part does, unless an add, a details pass or a picture pass runs.
    bool storeMadePicture(const QUuid& id, bool provisional, const QByteArray& data, const QString& ext);

    // --- Failed tries
    PictureTries& tries() { return *m_tries; }

    // --- The picture passes (WarmPasses)
    // The items of one appended batch on local drives, at once (one batch after
    // another), and every item still without a stored picture, with progress;
    // at most 4 pictures under way (1 when the machine runs hot).
    void warmNewlyAdded(const IDSet& ids) override;
    void warmAllThumbnails() override;
    // A user's Stop, a close or a new load: every pass ends, the progress
    // finishes at what was done.
    void stopPicturePasses() override;
    WarmPasses& warmPasses() { return *m_warmPasses; }

    // --- Sharpening (PreviewSharpening)
    // Pictures made from a small preview stored in the file are made again from
    // the whole photo in the background.
    void sharpenPreviews() override;
    void stopSharpening(const QString& why) override;
    PreviewSharpening& sharpening() { return *m_sharpening; }

    // --- The first pass of an add
    // Counts where a picture of the whole-catalog pass came from while an add runs.
    void noteFirstPass(const QString& fileName, const PreviewSource& source);
    void clearFirstPassTally() override;
    QStringList takeFirstPassLines() override;
    const FirstPassTally& firstPassTally() const { return m_firstPassTally; }

private:
    void fromStoreOrMade(const ImageAsset& asset, int bucket, const QString& key, PictureDone done);
    void makeThumbnail(const ImageAsset& asset, int bucket, const QString& key, PictureDone done);

    ImageLibrary& m_library;
    std::unique_ptr<PictureTries> m_tries;
    std::unique_ptr<WarmPasses> m_warmPasses;
    std::unique_ptr<PreviewSharpening> m_sharpening;
    FirstPassTally m_firstPassTally;
};

} // namespace vt
