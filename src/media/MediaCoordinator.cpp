#include "media/MediaCoordinator.h"

#include "details/AudioInfo.h"
#include "filestate/DriveStatus.h"
#include "filestate/FileStateCheck.h"
#include "library/ImageLibrary.h"
#include "library/Orientation.h"
#include "media/MediaDecoders.h"
#include "media/MediaSurface.h"
#include "media/MediaWords.h"
#include "metadata/AddPlan.h"
#include "metadata/MediaFormatsWords.h"
#include "platform/MainDelivery.h"
#include "platform/NotificationCenter.h"
#include "platform/WorkTier.h"

#include <QThreadPool>

#include <chrono>
#include <cmath>

namespace vt {
namespace {

// The decoders' one pool: the item asked for goes before the neighbours.
QThreadPool& decodePool()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(3);
        return made;
    }();
    return *pool;
}

std::optional<bool> videoPlayableFlag(const ImageAsset& asset)
{
    if (!asset.metadata() || !asset.metadata()->extendedMetadata)
        return std::nullopt;
    return asset.metadata()->extendedMetadata->videoPlayable();
}

std::optional<bool> audioPlayableFlag(const ImageAsset& asset)
{
    if (!asset.metadata() || !asset.metadata()->extendedMetadata)
        return std::nullopt;
    return asset.metadata()->extendedMetadata->audioPlayable();
}

} // namespace

MediaCoordinator::Services MediaCoordinator::Services::standard()
{
    Services s;
    s.decodeFull = &MediaDecoders::decodeFullImage;
    s.decodeDisplay = &MediaDecoders::decodeDisplayImage;
    s.background
        = [](std::function<void()> job, bool urgent) { decodePool().start(std::move(job), urgent ? 1 : 0); };
    s.now = [] {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    };
    s.after = [](int milliseconds, std::function<void()> work) {
        MainDelivery::after(std::chrono::milliseconds(milliseconds), nullptr, std::move(work));
    };
    s.throttled = [] { return WorkTier::shared().tier.get() != WorkTier::Tier::normal; };
    s.openVideo = &VideoOpen::asset;
    s.coverArt = [](const QString& path, int maxPixel) -> std::optional<QImage> {
        if (FileStateCheck::refusesOpen(path))
            return std::nullopt;
        const std::optional<QByteArray> art = AudioInfo::coverArtData(path);
        if (!art)
            return std::nullopt;
        return AudioInfo::picture(*art, maxPixel);
    };
    s.refusesOpen = &FileStateCheck::refusesOpen;
    s.disconnectedDrive = [](const QString& path) -> std::optional<QString> {
        if (!DriveStatus::shared().isKnownUnreachable(path))
            return std::nullopt;
        return FileStateCheck::diskName(path);
    };
    return s;
}

MediaCoordinator::MediaCoordinator(ImageLibrary& library, Services services, QObject* parent)
    : QObject(parent)
    , m_library(&library)
    , m_services(std::move(services))
{
    NotificationCenter::shared().observe(
        QString::fromLatin1(ImageLibrary::driveStoppedAnswering), this, [this](const Notification& n) {
            if (n.sender != m_library.data())
                return;
            const QVariant root = n.userInfo.value(QStringLiteral("root"));
            if (root.typeId() == QMetaType::QString)
                driveStopped(root.toString());
        });
}

MediaCoordinator::~MediaCoordinator() = default;

QString MediaCoordinator::signature(const ImageAsset& asset)
{
    return asset.path() + QLatin1Char('#') + QString::number(asset.contentVersion());
}

int MediaCoordinator::fileOrientation(const ImageAsset& asset)
{
    if (!asset.metadata() || !asset.metadata()->extendedMetadata)
        return 1;
    const std::optional<qint64> value = asset.metadata()->extendedMetadata->orientation();
    return value ? int(*value) : 1;
}

int MediaCoordinator::extraTurns(const ImageAsset& asset) const
{
    return Orientation::extraTurns(fileOrientation(asset), m_library->effectiveOrientation(asset));
}

void MediaCoordinator::update(bool slideshowRunning)
{
    if (!m_library)
        return;
    m_slideshowRunning = slideshowRunning;
    refreshSubject();
    const QHash<QUuid, int>& edits = m_library->editedOrientations.get();
    if (edits != m_lastOrientationEdits) {
        m_lastOrientationEdits = edits;
        reloadForRotation();
    }
}

// --- Focus and loading

std::optional<QUuid> MediaCoordinator::focusedID() const
{
    const ImageLibrary::Items& shown = m_library->cachedDisplayedAssets();
    if (const std::optional<QUuid>& anchor = m_library->anchorID.get())
        for (const ImageAsset& asset : shown)
            if (asset.id() == *anchor)
                return anchor;
    const ImageLibrary::IDSet& selected = m_library->selectedIDs.get();
    for (const ImageAsset& asset : shown)
        if (selected.contains(asset.id()))
            return asset.id();
    if (!shown.isEmpty())
        return shown.first().id();
    return std::nullopt;
}

void MediaCoordinator::refreshSubject()
{
    if (!m_library)
        return;
    if (m_slideshowRunning) {
        if (m_surface)
            m_surface->hideVideo();
        m_displayedID.reset();
        m_targetID.reset();
        cancelPrefetch(true);
        m_landPausedNext = true;
        return;
    }
    const std::optional<QUuid> focus = focusedID();
    if (focus && focus == m_targetID && focus == m_displayedID) {
        if (const ImageAsset* asset = m_library->item(*focus);
            asset && signature(*asset) != m_loadedSignature) {
            // The file moved or changed under the same item.
            m_displayedID.reset();
            load(focus, false);
            return;
        }
    }
    if (focus == m_targetID)
        return;
    if (focus == m_displayedID && m_targetID && m_targetID != m_displayedID)
        return; // a navigation's landing will move the focus
    load(focus, false);
}

void MediaCoordinator::collapseSelection(const QUuid& id)
{
    MainDelivery::post(this, [this, id] {
        if (!m_library || (m_targetID != id && m_displayedID != id))
            return;
        if (m_library->selectedIDs.get() == ImageLibrary::IDSet { id } && m_library->anchorID.get() == id)
            return;
        m_library->selectSingle(id);
    });
}

bool MediaCoordinator::playable(const ImageAsset& asset) const
{
    return !(m_services.refusesOpen && m_services.refusesOpen(asset.path()));
}

// The shown video drawn at its turns, from what its opening read: the
// rotation plan when turned in the catalog.
std::optional<VideoLayout> MediaCoordinator::shownVideoLayout() const
{
    if (!m_shownMovie)
        return std::nullopt;
    return VideoLayout::ofMovie(*m_shownMovie, m_shownVideoTurns);
}

void MediaCoordinator::load(const std::optional<QUuid>& id, bool fromNavigation)
{
    Q_UNUSED(fromNavigation);
    const bool paused = std::exchange(m_landPausedNext, false);
    m_targetID = id;
    if (id && !m_displayedID)
        collapseSelection(*id);
    const ImageAsset* found = id ? m_library->item(*id) : nullptr;
    if (!found) {
        ++m_loadToken;
        if (m_surface) {
            m_surface->hideVideo();
            m_surface->setFullImage(std::nullopt);
            m_surface->setHasSubject(false);
            m_surface->setNotice(std::nullopt);
        }
        m_displayedID.reset();
        return;
    }
    if (id == m_displayedID) {
        // Back to the item on screen: the load that was under way is dropped,
        // and so is its file's signature.
        m_loadedSignature = m_displayedSignature;
        ++m_loadToken;
        if (m_surface)
            m_surface->setResetPanOnArrival(false);
        return;
    }
    const ImageAsset asset = *found;
    m_loadedSignature = signature(asset);
    const int turns = extraTurns(asset);
    m_shownOrientation = m_library->effectiveOrientation(asset);
    const MediaKind kind = asset.mediaKind();
    if (kind == MediaKind::video && videoPlayableFlag(asset) != false && playable(asset))
        loadVideo(asset, turns, paused);
    else if (kind == MediaKind::audio && audioPlayableFlag(asset) != false && playable(asset))
        loadAudio(asset, paused);
    else
        loadPicture(asset, turns);
}

quint64 MediaCoordinator::openInPlayer(const QString& path, std::optional<int> turns, bool paused)
{
    if (m_surface)
        m_surface->hideVideo();
    const quint64 token = ++m_loadToken;
    if (turns)
        m_shownVideoTurns = *turns;
    if (m_surface)
        m_surface->showPlayer(!turns, !paused);
    m_shownMovie.reset();
    if (m_services.openVideo)
        m_services.openVideo(
            path, this, [this, token, path, movie = turns.has_value()](VideoOpen::LoadedAsset loaded) {
                if (token != m_loadToken || !m_surface)
                    return;
                m_shownMovie = std::move(loaded.info);
                const std::optional<double> duration = m_shownMovie ? m_shownMovie->duration : std::nullopt;
                m_surface->setPlayerSource(movie
                        ? PlayerSource { path, m_shownVideoTurns, shownVideoLayout(), duration }
                        : PlayerSource { path, 0, std::nullopt, duration });
            });
    return token;
}

void MediaCoordinator::loadVideo(const ImageAsset& asset, int turns, bool paused)
{
    openInPlayer(asset.path(), turns, paused);
    land(asset.id());
}

void MediaCoordinator::loadAudio(const ImageAsset& asset, bool paused)
{
    const QString path = asset.path();
    const quint64 token = openInPlayer(path, std::nullopt, paused);
    if (m_services.coverArt && m_services.background) {
        QPointer<MediaCoordinator> self(this);
        auto cover = m_services.coverArt;
        m_services.background(
            [self, cover, path, token] {
                std::optional<QImage> art = cover(path, kCoverArtPixel);
                if (!art)
                    return;
                MainDelivery::post([self, token, art = std::move(art)] {
                    if (self && token == self->m_loadToken && self->m_surface)
                        self->m_surface->setAudioArt(art);
                });
            },
            true);
    }
    land(asset.id());
}

void MediaCoordinator::loadPicture(const ImageAsset& asset, int turns)
{
    if (m_surface) {
        m_surface->hideVideo();
        m_surface->setHasSubject(true);
        m_surface->setResetPanOnArrival(true);
    }
    const quint64 token = ++m_loadToken;
    if (auto cached = m_prefetched.find(asset.id()); cached != m_prefetched.end()) {
        MediaPicture picture = std::move(cached.value());
        m_prefetched.erase(cached);
        if (m_surface)
            m_surface->setFullImage(std::move(picture));
        land(asset.id());
        decodeFullInto(asset, turns, token, false);
        return;
    }
    decodeFullInto(asset, turns, token, true);
}

// The full picture; for an item not shown yet it lands the item, and without
// a picture falls back to the catalog's picture or the kind's symbol.
void MediaCoordinator::decodeFullInto(const ImageAsset& asset, int turns, quint64 token, bool urgent)
{
    if (!m_services.background || !m_services.decodeFull)
        return;
    QPointer<MediaCoordinator> self(this);
    auto decode = m_services.decodeFull;
    const QString path = asset.path();
    m_services.background(
        [self, decode, path, turns, token, urgent, asset] {
            std::optional<MediaPicture> picture = decode(path, turns);
            MainDelivery::post([self, token, urgent, asset, picture = std::move(picture)]() mutable {
                if (!self || token != self->m_loadToken)
                    return;
                if (!urgent) {
                    // The full picture after a prefetched one, for the item still shown.
                    if (picture && self->m_displayedID == asset.id() && self->m_surface)
                        self->m_surface->setFullImage(std::move(picture));
                    return;
                }
                if (picture) {
                    if (self->m_surface)
                        self->m_surface->setFullImage(std::move(picture));
                    self->land(asset.id());
                } else if (!self->m_library || !self->m_library->item(asset.id())) {
                    if (self->m_surface)
                        self->m_surface->setFullImage(std::nullopt);
                    self->land(asset.id());
                } else {
                    self->showFallback(asset, token, true);
                }
            });
        },
        urgent);
}

void MediaCoordinator::showFallback(const ImageAsset& asset, quint64 token, bool withNotice)
{
    auto finish = [this, asset, token, withNotice](std::optional<QImage> thumbnail) {
        if (token != m_loadToken)
            return;
        const bool hasThumbnail = thumbnail && !thumbnail->isNull();
        if (m_surface) {
            if (hasThumbnail)
                m_surface->setFullImage(MediaPicture::ofOwnSize(*thumbnail));
            else if (const std::optional<QString> symbol = MediaFormats::kindSymbol(asset.path());
                     symbol && m_services.kindCanvas) {
                const std::optional<QImage> canvas = m_services.kindCanvas(*symbol);
                m_surface->setFullImage(
                    canvas ? std::optional<MediaPicture>(MediaPicture::ofOwnSize(*canvas)) : std::nullopt);
            } else {
                m_surface->setFullImage(std::nullopt);
            }
            if (withNotice) {
                std::optional<QString> drive;
                if (asset.mediaKind() == MediaKind::audio && m_services.disconnectedDrive)
                    drive = m_services.disconnectedDrive(asset.path());
                m_surface->setNotice(noticeWords(asset, hasThumbnail, drive));
            }
        }
        if (withNotice)
            land(asset.id());
    };
    if (!m_services.thumbnail) {
        finish(std::nullopt);
        return;
    }
    QPointer<MediaCoordinator> self(this);
    m_services.thumbnail(asset, kThumbnailPixel, [self, finish](std::optional<QImage> thumbnail) {
        if (self)
            finish(std::move(thumbnail));
    });
}

void MediaCoordinator::land(const QUuid& id)
{
    if (!m_library || !m_library->item(id))
        return;
    m_displayedID = id;
    if (m_targetID == id) {
        m_displayedSignature = m_loadedSignature;
        collapseSelection(id);
    }
    schedulePrefetch();
}

std::optional<QString> MediaCoordinator::noticeWords(
    const ImageAsset& asset, bool hasPicture, const std::optional<QString>& disconnectedDrive)
{
    const MediaKind kind = asset.mediaKind();
    if (kind == MediaKind::video && videoPlayableFlag(asset) == false)
        return MediaWords::videoCannotPlay();
    if (kind.isDocumentLike() && !hasPicture)
        return MediaWords::documentNoPicture(MediaFormats::typeName(asset.path()));
    if (kind == MediaKind::audio) {
        // A file that is only out of reach is not one that cannot be played.
        if (disconnectedDrive)
            return MediaWords::audioDriveNotConnected(*disconnectedDrive);
        return MediaWords::audioCannotPlay();
    }
    if (hasPicture)
        return std::nullopt;
    // No system version bars a type here.
    return MediaFormats::cantShowWords(asset.path(), 99);
}

// --- Orientation edits and drives

void MediaCoordinator::reloadForRotation()
{
    m_prefetched.clear();
    if (!m_displayedID)
        return;
    const ImageAsset* found = m_library->item(*m_displayedID);
    if (!found)
        return;
    const ImageAsset asset = *found;
    if (asset.mediaKind() == MediaKind::video) {
        const int turns = extraTurns(asset);
        if (turns == m_shownVideoTurns)
            return;
        m_shownVideoTurns = turns;
        if (m_surface)
            m_surface->setVideoTurns(turns, shownVideoLayout());
        return;
    }
    if (asset.mediaKind() != MediaKind::image)
        return;
    const int now = m_library->effectiveOrientation(asset);
    if (!m_shownOrientation || *m_shownOrientation == now) {
        m_shownOrientation = now;
        return;
    }
    const int old = *m_shownOrientation;
    m_shownOrientation = now;
    if (m_surface) {
        const int turn = Orientation::extraTurns(old, now);
        if ((turn & 3) != 0 && m_surface->hasPicture())
            m_surface->turnPicture(turn);
    }
    const quint64 token = ++m_loadToken;
    decodeFullInto(asset, extraTurns(asset), token, false);
}

void MediaCoordinator::driveStopped(const QString& root)
{
    if (!m_displayedID)
        return;
    const ImageAsset* found = m_library->item(*m_displayedID);
    if (!found || !found->path().startsWith(root + QLatin1Char('/')))
        return;
    if (!m_surface || !m_surface->showingVideo())
        return;
    m_surface->hideVideo();
    const quint64 token = ++m_loadToken;
    showFallback(*found, token, false);
}

// --- Keys

void MediaCoordinator::navigate(int step, bool isRepeat)
{
    const ImageLibrary::Items& shown = m_library->cachedDisplayedAssets();
    if (shown.isEmpty())
        return;
    const QUuid current = m_targetID ? *m_targetID : m_displayedID ? *m_displayedID : shown.first().id();
    qsizetype at = 0;
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (shown.at(i).id() == current) {
            at = i;
            break;
        }
    const qsizetype next = std::clamp<qsizetype>(at + step, 0, shown.size() - 1);
    const QUuid id = shown.at(next).id();
    if (id == current)
        return;
    notePress(isRepeat);
    load(id, true);
}

void MediaCoordinator::notePress(bool isRepeat)
{
    m_lastPressTime = m_services.now ? m_services.now() : 0;
    m_lastPressWasRepeat = isRepeat;
    ++m_prefetchWork;
    m_prefetchPending = false;
    ++m_prefetchGen;
}

void MediaCoordinator::applyDigit(int digit)
{
    if (!m_displayedID)
        return;
    const ImageLibrary::IDSet only { *m_displayedID };
    if (m_library->selectedIDs.get() != only)
        m_library->selectSingle(*m_displayedID);
    m_library->setLabel(LabelColors::fromRawValue(digit), m_library->selectedIDs.get());
}

void MediaCoordinator::applyRating(int digit)
{
    if (m_slideshowRunning || !m_displayedID)
        return;
    const ImageLibrary::IDSet only { *m_displayedID };
    if (m_library->selectedIDs.get() != only)
        m_library->selectSingle(*m_displayedID);
    m_library->setRating(digit, only);
}

// --- Prefetch

void MediaCoordinator::schedulePrefetch()
{
    ++m_prefetchWork;
    m_prefetchPending = false;
    if (m_services.throttled && m_services.throttled()) {
        m_prefetched.clear();
        return;
    }
    if (m_lastPressWasRepeat)
        return;
    const double now = m_services.now ? m_services.now() : 0;
    const double delay = std::max(0.0, m_lastPressTime + kPrefetchQuiet - now);
    const quint64 work = m_prefetchWork;
    m_prefetchPending = true;
    QPointer<MediaCoordinator> self(this);
    auto run = [self, work] {
        if (!self || self->m_prefetchWork != work)
            return;
        self->m_prefetchPending = false;
        self->startPrefetch();
    };
    if (m_services.after)
        m_services.after(int(std::ceil(delay * 1000)), std::move(run));
}

void MediaCoordinator::startPrefetch()
{
    if (m_services.throttled && m_services.throttled())
        return;
    if (!m_displayedID || m_targetID != m_displayedID)
        return;
    const ImageLibrary::Items& shown = m_library->cachedDisplayedAssets();
    qsizetype k = -1;
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (shown.at(i).id() == *m_displayedID) {
            k = i;
            break;
        }
    if (k < 0)
        return;
    QList<ImageAsset> candidates;
    for (const qsizetype i : { k - 1, k + 1 })
        if (i >= 0 && i < shown.size() && shown.at(i).mediaKind() == MediaKind::image)
            candidates << shown.at(i);
    for (auto it = m_prefetched.begin(); it != m_prefetched.end();) {
        const bool neighbour = std::any_of(candidates.cbegin(), candidates.cend(),
            [&](const ImageAsset& asset) { return asset.id() == it.key(); });
        it = neighbour ? std::next(it) : m_prefetched.erase(it);
    }
    const int side = m_surface ? m_surface->decodeSide() : 0;
    if (side <= 0 || !m_services.background || !m_services.decodeDisplay)
        return;
    const quint64 gen = m_prefetchGen;
    QPointer<MediaCoordinator> self(this);
    auto decode = m_services.decodeDisplay;
    for (const ImageAsset& asset : candidates) {
        const QUuid id = asset.id();
        if (m_prefetched.contains(id) || m_prefetchInFlight.contains(id))
            continue;
        m_prefetchInFlight.insert(id);
        const int turns = extraTurns(asset);
        const QString path = asset.path();
        m_services.background(
            [self, decode, path, side, turns, gen, id] {
                std::optional<MediaPicture> picture = decode(path, side, turns);
                MainDelivery::post([self, gen, id, picture = std::move(picture)]() mutable {
                    if (!self)
                        return;
                    self->m_prefetchInFlight.remove(id);
                    if (gen == self->m_prefetchGen && picture)
                        self->m_prefetched.insert(id, std::move(*picture));
                });
            },
            false);
    }
}

void MediaCoordinator::cancelPrefetch(bool dropCache)
{
    ++m_prefetchWork;
    m_prefetchPending = false;
    ++m_prefetchGen;
    if (dropCache)
        m_prefetched.clear();
}

} // namespace vt
