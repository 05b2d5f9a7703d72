/*
 * Starts, watches and replaces the videos in a show's tiles. showVideo loads the video of a single
 * tile at once; in a grid it starts playback while there is room under the cap, and otherwise
 * marks the tile as waiting. loadPlayer puts a player into the slot, and its `loaded` signal leads
 * to one of the two watch methods. When a solo video ends the show advances, while in a grid the
 * tile is marked finished and rotatePlayback gives its place to a waiting tile. Players, states
 * and tokens live in the controller's slots; this class keeps just the signal connections and
 * progress timers of each slot.
 */
#include "slideshow/ui/SlideshowVideoPlayers.h"

#include "filestate/FileStateCheck.h"
#include "library/ImageLibrary.h"
#include "library/Orientation.h"
#include "platform/MovieFrames.h"
#include "slideshow/SlideshowController.h"
#include "slideshow/SlideshowDecodes.h"
#include "slideshow/SlideshowTileTurns.h"
#include "slideshow/SlideshowVideoRules.h"
#include "slideshow/ui/SlideshowQtPlayer.h"

#include <QTimer>

#include <cmath>

namespace vt {
namespace {

using State = SlideshowTileSlot::VideoState;

std::shared_ptr<SlideshowQtPlayer> makePlayer(bool muted)
{
    // Released later, never inside one of its own signals.
    return std::shared_ptr<SlideshowQtPlayer>(new SlideshowQtPlayer(muted), [](SlideshowQtPlayer* p) {
        // deleteLater waits for the event loop, so the player is paused first, or it could go on
        // sounding until then.
        p->pause();
        p->deleteLater();
    });
}

bool validSlot(const SlideshowController& show, int slot)
{
    return slot >= 0 && slot < show.tiles->size();
}

} // namespace

SlideshowVideoPlayers::SlideshowVideoPlayers(QObject* parent)
    : QObject(parent)
{
}

SlideshowVideoPlayers::~SlideshowVideoPlayers()
{
    // Members are destroyed before QObject's own destructor cuts connections, so they are cut
    // here, while the hashes that the handlers use still exist.
    for (auto it = m_watches.begin(); it != m_watches.end(); ++it)
        for (const QMetaObject::Connection& c : std::as_const(it.value()))
            disconnect(c);
}

// Null for a slot out of range, for an empty slot and for a player of another type.
SlideshowQtPlayer* SlideshowVideoPlayers::playerOf(const SlideshowController& show, int slot)
{
    if (!validSlot(show, slot))
        return nullptr;
    return dynamic_cast<SlideshowQtPlayer*>(show.tiles->at(slot).player.get());
}

void SlideshowVideoPlayers::showStarted(SlideshowController& show)
{
    Q_UNUSED(show);
    m_nextPlayRotation = 0;
}

int SlideshowVideoPlayers::effectiveMaxVideos(const SlideshowController& show) const
{
    // The show follows the work tier and stops what runs over its cap.
    return show.effectiveMaxVideos();
}

// Counts slot states, not running players. loadPlayer sets `playing` before the file is open, so a
// video still loading already takes up a place under the cap.
int SlideshowVideoPlayers::playingVideoCount(const SlideshowController& show) const
{
    int count = 0;
    for (const SlideshowTileSlot& slot : show.tiles.get())
        count += slot.videoState == State::playing ? 1 : 0;
    return count;
}

void SlideshowVideoPlayers::showVideo(
    SlideshowController& show, const QString& path, std::optional<double> duration, int slot)
{
    if (!validSlot(show, slot))
        return;
    show.tearDownSlotVideo(slot, false);
    show.updateSlot(slot, [](SlideshowTileSlot& s) { s.photoURL.reset(); });
    if (show.tiles->size() != 1) {
        // Done for each grid video, started or not. With a cap of 2 and two videos playing, a
        // third tile is left waiting until rotatePlayback reaches it.
        beginHoldFrameGrab(show, path, duration, slot);
        if (playingVideoCount(show) < effectiveMaxVideos(show))
            startSlotPlayback(show, path, slot);
        else
            show.updateSlot(slot, [](SlideshowTileSlot& s) { s.videoState = State::waiting; });
        return;
    }
    loadPlayer(show, path, slot, false);
}

void SlideshowVideoPlayers::watchSoloPlayer(SlideshowController& show, SlideshowQtPlayer* player, int slot)
{
    QPointer<SlideshowController> weak(&show);
    // A video the player cannot play moves on as one that ended.
    const auto end = [weak, slot] {
        if (weak)
            weak->advance(1, slot);
    };
    m_watches[slot] << connect(player, &SlideshowQtPlayer::ended, this, end);
    m_watches[slot] << connect(player, &SlideshowQtPlayer::failed, this, end);
    auto* timer = new QTimer(this);
    timer->setInterval(200);
    connect(timer, &QTimer::timeout, this, [weak, player, slot] {
        // The timer may outlast the player. Comparing the pointers first means that `player` is
        // not used once the slot holds another one.
        if (!weak || SlideshowVideoPlayers::playerOf(*weak, slot) != player)
            return;
        const double duration = player->duration();
        // A duration of 0 means unknown, and then no progress is reported. Otherwise 30 s of 120 s
        // gives 0.25.
        if (std::isfinite(duration) && duration > 0)
            weak->setSlotProgress(slot, std::clamp(player->position() / duration, 0.0, 1.0));
    });
    timer->start();
    m_progressTimers.insert(slot, timer);
    // Unlike watchTilePlayer, this does not call play itself but leaves that to the show.
    show.applyPlayState();
}

void SlideshowVideoPlayers::startSlotPlayback(SlideshowController& show, const QString& path, int slot)
{
    if (FileStateCheck::refusesOpen(path)) {
        // A finished tile neither counts towards the cap nor is picked by rotatePlayback, so a
        // refused file does not block the others.
        show.updateSlot(slot, [](SlideshowTileSlot& s) { s.videoState = State::finished; });
        return;
    }
    loadPlayer(show, path, slot, true);
}

// The order matters: the slot holds the player and its new token before loading begins, and
// `loaded` is connected before load is called. The handler captures the raw pointer, because a
// shared one stored in the player's own connection would keep the player alive.
void SlideshowVideoPlayers::loadPlayer(
    SlideshowController& show, const QString& path, int slot, bool amongSeveral)
{
    std::shared_ptr<SlideshowQtPlayer> player = makePlayer(amongSeveral);
    show.updateSlot(slot, [&](SlideshowTileSlot& s) {
        s.player = player;
        s.videoState = State::playing;
    });
    const int token = show.raiseSlotPlayerToken(slot);
    QPointer<SlideshowController> weak(&show);
    SlideshowQtPlayer* raw = player.get();
    m_watches[slot] << connect(
        raw, &SlideshowQtPlayer::loaded, this, [this, weak, raw, token, slot, amongSeveral] {
            // By the time the file is open, the show may be gone or stopped, or the slot may hold
            // another item. The token and the player must both still match.
            if (!weak || !weak->isRunning.get() || weak->slotPlayerToken(slot) != token
                || playerOf(*weak, slot) != raw)
                return;
            if (!amongSeveral)
                watchSoloPlayer(*weak, raw, slot);
            else if (weak->tiles->at(slot).videoState == State::playing)
                watchTilePlayer(*weak, raw, slot);
        });
    raw->load(path);
}

void SlideshowVideoPlayers::watchTilePlayer(SlideshowController& show, SlideshowQtPlayer* player, int slot)
{
    QPointer<SlideshowController> weak(&show);
    auto end = [this, weak, slot] {
        // Makes the end count once: after the first call the state is `finished`, and a further
        // signal does nothing.
        if (!weak || !validSlot(*weak, slot) || weak->tiles->at(slot).videoState != State::playing)
            return;
        weak->tearDownSlotVideo(slot, true);
        // Must come before rotatePlayback, which would otherwise still count this tile as playing
        // and might find no free place.
        weak->updateSlot(slot, [](SlideshowTileSlot& s) { s.videoState = State::finished; });
        rotatePlayback(*weak);
    };
    m_watches[slot] << connect(player, &SlideshowQtPlayer::ended, this, end);
    m_watches[slot] << connect(player, &SlideshowQtPlayer::failed, this, end);
    // If the show was paused while the file was loading, the player is left standing.
    if (!show.isPaused.get())
        player->play();
}

// Fills the free places under the cap with waiting tiles, taking turns. It looks at each tile at
// most once per call and remembers where to go on: with 4 tiles and a next index of 3, it looks at
// 3, 0, 1 and 2, stopping early once the cap is reached.
void SlideshowVideoPlayers::rotatePlayback(SlideshowController& show)
{
    const int n = int(show.tiles->size());
    if (!show.isRunning.get() || n < 2)
        return;
    const int cap = effectiveMaxVideos(show);
    if (playingVideoCount(show) >= cap)
        return;
    const ImageLibrary* library = show.library;
    for (int i = 0; i < n && playingVideoCount(show) < cap; ++i) {
        // The stored index may come from a larger grid: 5 with 4 tiles becomes 1.
        const int k = ((m_nextPlayRotation % n) + n) % n;
        m_nextPlayRotation = (k + 1) % n;
        const SlideshowTileSlot& tile = show.tiles->at(k);
        if (tile.videoState != State::waiting || !tile.currentID || !library)
            continue;
        // The path is looked up by id at this moment. A tile whose item is no longer in the
        // library stays waiting.
        for (const ImageAsset& item : library->assets.get()) {
            if (item.id() == *tile.currentID) {
                startSlotPlayback(show, item.path(), k);
                break;
            }
        }
    }
}

// In doubt a video counts as heard: a missing id, library, item or metadata, or an unknown audio
// flag, gives true. Only metadata that says there is no audio rules an unmuted video out.
bool SlideshowVideoPlayers::videoWithSoundPlaying(const SlideshowController& show) const
{
    const ImageLibrary* library = show.library;
    for (int i = 0; i < show.tiles->size(); ++i) {
        const SlideshowTileSlot& tile = show.tiles->at(i);
        const SlideshowQtPlayer* player = playerOf(show, i);
        if (!player || player->isMuted() || tile.videoState != State::playing)
            continue;
        if (!tile.currentID || !library)
            return true;
        const ImageAsset* found = nullptr;
        for (const ImageAsset& item : library->assets.get())
            if (item.id() == *tile.currentID) {
                found = &item;
                break;
            }
        const ExtendedMetadata* ext = found ? found->extendedMetadata() : nullptr;
        if (!ext || !ext->hasAudio() || *ext->hasAudio())
            return true;
    }
    return false;
}

void SlideshowVideoPlayers::beginHoldFrameGrab(
    SlideshowController& show, const QString& path, std::optional<double> known, int slot)
{
    // Raised before the refusal check, so that a grab still running for the tile's former video is
    // dropped even if this file is not opened.
    const int token = show.raiseSlotFrameToken(slot);
    if (FileStateCheck::refusesOpen(path))
        return;
    const int turns = SlideshowTileTurns::forPath(show.library, path);
    QPointer<SlideshowController> weak(&show);
    SlideshowDecodes::run<std::optional<QImage>>(
        this,
        [path, known] {
            return MovieFrames::frameAt(path, [known](double length) {
                // A known duration that is zero, negative or not finite is ignored, and the length
                // read from the file is used instead.
                const bool given = known && std::isfinite(*known) && *known > 0;
                return SlideshowVideoRules::holdFrameTime(given ? known : std::optional<double>(length));
            });
        },
        [weak, slot, token, turns](std::optional<QImage> frame) {
            if (!weak || !frame || frame->isNull() || !validSlot(*weak, slot)
                || weak->slotFrameToken(slot) != token)
                return;
            QImage turned = Orientation::rotate(*frame, turns);
            // If turning yields no image, the frame is shown unturned rather than leaving the tile
            // without a still.
            if (turned.isNull())
                turned = *frame;
            weak->updateSlot(slot, [&](SlideshowTileSlot& s) { s.stillImage = turned; });
        });
}

// May be called for a slot that has nothing to drop: `take` then returns an empty list and a null
// timer.
void SlideshowVideoPlayers::forget(int slot)
{
    for (const QMetaObject::Connection& c : m_watches.take(slot))
        disconnect(c);
    if (QTimer* timer = m_progressTimers.take(slot))
        timer->deleteLater();
}

// Drops the connections and the timer; the player itself belongs to the slot, which the controller
// clears.
void SlideshowVideoPlayers::releaseSlot(SlideshowController&, int slot)
{
    forget(slot);
}

} // namespace vt
