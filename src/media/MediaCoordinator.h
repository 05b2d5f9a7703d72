#pragma once

#include "media/MediaPicture.h"
#include "media/VideoLayout.h"
#include "media/VideoOpen.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>

namespace vt {

class ImageAsset;
class ImageLibrary;
class MediaSurface;

// Decides what the media view shows: the library's focused item, loaded as a
// picture, a video or an audio file; results of loads that a newer one has
// overtaken are dropped by the load token. Landing an item makes it the single
// selection on a later turn of the main thread. Also the arrow keys, the label
// and rating keys, and the decoding ahead of the shown item's neighbours.
// Main thread only; decodes run on workers and come back through MainDelivery.
class MediaCoordinator : public QObject {
    Q_OBJECT
public:
    // Everything the coordinator reaches outside the library; tests hand in fakes.
    struct Services {
        // Decoders (run on a worker).
        std::function<std::optional<MediaPicture>(const QString& path, int extraTurns)> decodeFull;
        std::function<std::optional<MediaPicture>(const QString& path, int maxPixel, int extraTurns)>
            decodeDisplay;
        // Runs a job off the main thread; `urgent` for the item asked for.
        std::function<void(std::function<void()> job, bool urgent)> background;
        // Seconds of a steady clock.
        std::function<double()> now;
        // Runs work on the main thread after the delay.
        std::function<void(int milliseconds, std::function<void()> work)> after;
        // Whether the machine runs hot now (no decoding ahead).
        std::function<bool()> throttled;
        // The catalog's picture of an item; `done` on the main thread.
        std::function<void(
            const ImageAsset& asset, int displayPixel, std::function<void(std::optional<QImage>)> done)>
            thumbnail;
        // A canvas with a kind's symbol drawn in the middle; none for an unknown name.
        std::function<std::optional<QImage>(const QString& symbol)> kindCanvas;
        // Opens a video or audio file; `done` on the main thread.
        std::function<void(
            const QString& path, QObject* context, std::function<void(VideoOpen::LoadedAsset)>)>
            openVideo;
        // An audio file's cover art at most `maxPixel` long (run on a worker).
        std::function<std::optional<QImage>(const QString& path, int maxPixel)> coverArt;
        // Why a file must not be opened now; none when it may.
        std::function<std::optional<QString>(const QString& path)> refusesOpen;
        // The name of the drive of a file whose drive is not connected; none otherwise.
        std::function<std::optional<QString>(const QString& path)> disconnectedDrive;

        static Services standard();
    };

    static constexpr double kPrefetchQuiet = 0.275;
    static constexpr int kThumbnailPixel = 1024;
    static constexpr int kCoverArtPixel = 2048;

    MediaCoordinator(ImageLibrary& library, Services services, QObject* parent = nullptr);
    ~MediaCoordinator() override;

    void setSurface(MediaSurface* surface) { m_surface = surface; }
    ImageLibrary& library() const { return *m_library; }

    // An update of the media view: follows the focus, then applies changed
    // orientation edits.
    void update(bool slideshowRunning);
    void refreshSubject();
    std::optional<QUuid> focusedID() const;
    void load(const std::optional<QUuid>& id, bool fromNavigation);
    void reloadForRotation();
    void driveStopped(const QString& root);

    // Keys.
    void navigate(int step, bool isRepeat);
    void applyDigit(int digit);
    void applyRating(int digit);

    // Prefetch.
    void schedulePrefetch();
    void startPrefetch();
    void cancelPrefetch(bool dropCache);

    // The notice for an item shown without its own picture.
    static std::optional<QString> noticeWords(const ImageAsset& asset, bool hasPicture,
        const std::optional<QString>& disconnectedDrive = std::nullopt);
    // The item's file path, "#" and its content version.
    static QString signature(const ImageAsset& asset);
    static int fileOrientation(const ImageAsset& asset);

    // State, for the view and for tests.
    std::optional<QUuid> displayedID() const { return m_displayedID; }
    std::optional<QUuid> targetID() const { return m_targetID; }
    quint64 loadToken() const { return m_loadToken; }
    const QHash<QUuid, MediaPicture>& prefetched() const { return m_prefetched; }
    const QSet<QUuid>& prefetchInFlight() const { return m_prefetchInFlight; }

private:
    int extraTurns(const ImageAsset& asset) const;
    void collapseSelection(const QUuid& id);
    void land(const QUuid& id);
    void notePress(bool isRepeat);
    void loadVideo(const ImageAsset& asset, int turns, bool paused);
    void loadAudio(const ImageAsset& asset, bool paused);
    // Puts the player up and opens `path` in it: a movie with its turns and
    // layout, a song (no turns) upright. Answers the load's token.
    quint64 openInPlayer(const QString& path, std::optional<int> turns, bool paused);
    void loadPicture(const ImageAsset& asset, int turns);
    void showFallback(const ImageAsset& asset, quint64 token, bool withNotice);
    void decodeFullInto(const ImageAsset& asset, int turns, quint64 token, bool urgent);
    bool playable(const ImageAsset& asset) const;
    std::optional<VideoLayout> shownVideoLayout() const;

    QPointer<ImageLibrary> m_library;
    Services m_services;
    MediaSurface* m_surface = nullptr;
    bool m_slideshowRunning = false;
    bool m_landPausedNext = false;
    std::optional<QUuid> m_displayedID;
    std::optional<QString> m_loadedSignature;
    std::optional<QString> m_displayedSignature; // of the item landed
    std::optional<QUuid> m_targetID;
    quint64 m_loadToken = 0;
    QHash<QUuid, MediaPicture> m_prefetched;
    QSet<QUuid> m_prefetchInFlight;
    quint64 m_prefetchGen = 0;
    quint64 m_prefetchWork = 0;
    bool m_prefetchPending = false;
    double m_lastPressTime = -1e9;
    bool m_lastPressWasRepeat = false;
    QHash<QUuid, int> m_lastOrientationEdits;
    std::optional<int> m_shownOrientation;
    int m_shownVideoTurns = 0;
    // What the opening of the video or audio file shown read.
    std::optional<MovieInfo> m_shownMovie;
};

} // namespace vt
