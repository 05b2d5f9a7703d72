/*
 * Runs a slideshow over one or more tiles. start() builds the order of ids and sizes the per-tile
 * lists; from then on a change of picture goes through advance(), which frees the tile, refreshes
 * the order, steps the shared cursor and calls showSlot(). A grid is first filled tile by tile on
 * a fill timer, then a one-shot cadence timer, armed again after each flip, picks the next tile.
 * showSlot() may itself end the show through stop(), so code that goes on after it must check
 * isRunning. Resetting or replacing a timer handle cancels that timer.
 */
#include "slideshow/SlideshowController.h"

#include "filestate/FileStateCheck.h"
#include "library/ImageLibrary.h"
#include "library/LabelColor.h"
#include "platform/MainDelivery.h"
#include "platform/UserDefaults.h"
#include "slideshow/SlideshowKeyMonitor.h"
#include "slideshow/SlideshowKeys.h"
#include "slideshow/SlideshowMusic.h"
#include "slideshow/SlideshowPanel.h"
#include "slideshow/SlideshowPrefs.h"
#include "slideshow/SlideshowRegistry.h"
#include "slideshow/SlideshowVideos.h"
#include "slideshow/SlideshowWords.h"

#include <algorithm>
#include <limits>

namespace vt {

SlideshowController::SlideshowController(UserDefaults& defaults, QObject* parent)
    : SlideshowController(defaults, SlideshowClock::system(), parent)
{
}

SlideshowController::SlideshowController(
    UserDefaults& defaults, std::shared_ptr<SlideshowClock> clock, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_clock(std::move(clock))
    , m_settings(defaults)
{
    init();
}

SlideshowController::~SlideshowController()
{
    // The timers go first, so no step of the show can fire during the rest of the teardown.
    m_fillTimer.reset();
    m_cadenceTimer.reset();
    m_onePassStop.reset();
    // The list is copied before releaseSlot() runs, so the players paused here are those the tiles
    // held before it.
    QList<SlideshowTileSlot> slots = tiles.get();
    for (int i = 0; i < slots.size(); ++i) {
        if (videos)
            videos->releaseSlot(*this, i);
        if (slots[i].player)
            slots[i].player->pause();
    }
    if (keyMonitor)
        keyMonitor->remove(*this);
    SlideshowRegistry::remove(this);
}

void SlideshowController::init()
{
    m_driveObserver = NotificationCenter::shared().observe(
        QString::fromLatin1(ImageLibrary::driveStoppedAnswering), this, [this](const Notification& n) {
            // Notices from another library, or without a string as root, are ignored.
            const QVariant root = n.userInfo.value(QStringLiteral("root"));
            if (library && n.sender == library.data() && root.typeId() == QMetaType::QString)
                driveStopped(root.toString());
        });
}

// --- Starting and stopping

void SlideshowController::start(
    std::optional<QUuid> startID, std::optional<int> viewportCountOverride, SlideshowScope initialScope)
{
    if (!library)
        return;
    // Checked before anything is changed: a start with nothing to show leaves a running show as it
    // is.
    if (currentDisplayedIDs().isEmpty()) {
        if (SlideshowOrder::shownListHasAudio(library))
            library->flashStatus(SlideshowWords::onlyAudio(), std::nullopt);
        return;
    }
    // Subscribed on the first start that has a work tier and kept for later shows; the callback
    // itself ignores tier changes while no show runs.
    if (!m_throttleObserver.isActive() && workTier) {
        QPointer<SlideshowController> self(this);
        m_throttleObserver = workTier->tier.subscribe([self](const WorkTier::Tier& tier) {
            if (self)
                self->enforceVideoCapAfterTierChange(tier);
        });
    }
    m_viewportCountOverride = viewportCountOverride;
    library->gridPlayingID.set(std::nullopt);
    // Set before buildOrder(), which moves the cursor only when startID is found in the order.
    m_walk.cursor = 0;
    buildOrder(startID);
    if (m_walk.order.isEmpty())
        return;
    // A stop posted by the earlier show's last pass must not end this one.
    m_onePassStop.reset();
    cancelCadence();
    scope.set(initialScope);
    // Must come before the first showSlot(): it tears down the old tiles by their old count, then
    // creates the new ones.
    resetSlots();
    // Set before any tile is shown, because advance(), armCadence() and the fill do nothing while
    // the show isn't running.
    isRunning.set(true);
    isPaused.set(false);
    ++m_showNumber;
    m_skipsInARow = 0;
    if (music)
        music->startMusic(*this);
    m_flipsSincePass = 0;
    SlideshowRegistry::add(this);
    if (panel)
        panel->showStarting(*this);
    if (keyMonitor)
        keyMonitor->install(*this);
    if (videos)
        videos->showStarted(*this);
    // A single tile needs no fill: showSlot() arms the cadence itself.
    if (tileCount() > 1)
        beginStaggeredFill();
    else
        showSlot(0);
}

void SlideshowController::resetSlots()
{
    invalidateFill();
    for (int i = 0; i < tileCount(); ++i)
        tearDownSlotVideo(i, false);

    const UserDefaults& d = m_defaults;
    gridRows.set(SlideshowPrefs::rows(d));
    gridCols.set(SlideshowPrefs::cols(d));
    activeBorderThickness.set(SlideshowPrefs::borderThickness(d));
    activeBorderColor.set(SlideshowColor::fromRGBA(SlideshowPrefs::borderColorRGBA(d)));
    activeTileBackground.set(SlideshowColor::fromRGBA(SlideshowPrefs::tileBackgroundColorRGBA(d)));
    activeOverlayColor.set(SlideshowColor::fromRGBA(SlideshowPrefs::overlayColorRGBA(d)));
    activeOverlayShow.set(d.boolValue(QString::fromLatin1(SlideshowPrefs::overlayShowKey)));
    activeOverlayFields.set(SlideshowPrefs::overlayFields(d));
    const QString justification = SlideshowPrefs::overlayJustification(d);
    // A justification other than "center" or "right" falls back to leading.
    activeOverlayAlignment.set(justification == QLatin1String("center") ? Qt::AlignHCenter
            : justification == QLatin1String("right")                   ? Qt::AlignTrailing
                                                                        : Qt::AlignLeading);
    activeOverlayFontName.set(
        d.string(QString::fromLatin1(SlideshowPrefs::overlayFontNameKey)).value_or(QString()));
    activeOverlayFontSize.set(SlideshowPrefs::overlayFontSize(d));

    // An absent, zero or negative override counts as one viewport. A grid of 2 rows and 3 columns
    // on 2 viewports gives 6 * 2 = 12 tiles.
    const int viewports = std::max(m_viewportCountOverride.value_or(1), 1);
    viewportCount.set(viewports);
    const int per = std::max(gridRows.get() * gridCols.get(), 1);
    const int count = per * viewports;
    // New tokens start above the highest old one, so a token taken during an earlier show matches
    // no tile of this one, even when the number of tiles changes: old tokens 3 and 5 make every
    // new token 6.
    const auto raised = [count](const QList<int>& old) {
        const int next = old.isEmpty() ? 1 : *std::max_element(old.begin(), old.end()) + 1;
        return QList<int>(count, next);
    };
    m_slotFrameTokens = raised(m_slotFrameTokens);
    m_slotPlayerTokens = raised(m_slotPlayerTokens);
    tiles.set(QList<SlideshowTileSlot>(count));
    slotProgress.set(QList<double>(count, 0.0));
    m_nextFlip = 0;
    // Every viewport's marker starts at 0; showSlot() moves it to a tile of that viewport once one
    // is filled.
    activeTileIndex.set(QList<int>(viewports, 0));
    m_lastTwinkled.reset();
}

void SlideshowController::stop(const QString& reason)
{
    if (music)
        music->stopMusic(*this, reason);
    // Read before the tiles are emptied below. A second stop() finds no current id and so leaves
    // the remembered one alone.
    if (const std::optional<QUuid> current = currentID())
        m_lastShownID = current;
    invalidateFill();
    cancelCadence();
    m_onePassStop.reset();
    for (int i = 0; i < tileCount(); ++i)
        tearDownSlotVideo(i, false);
    if (keyMonitor)
        keyMonitor->remove(*this);
    // The list keeps its length after a stop, so tileCount() still tells the size of the last
    // grid; only the contents go.
    QList<SlideshowTileSlot> emptied = tiles.get();
    for (SlideshowTileSlot& slot : emptied) {
        slot.photoURL.reset();
        slot.currentID.reset();
    }
    tiles.set(std::move(emptied));
    isRunning.set(false);
    isPaused.set(false);
    SlideshowRegistry::remove(this);
    if (panel)
        panel->showStopped(*this);
}

void SlideshowController::setPaused(bool paused)
{
    if (!isRunning.get())
        return;
    isPaused.set(paused);
    // Players and music follow isPaused, so it has to be set before this call.
    applyPlayState();
    if (paused)
        cancelCadence();
    else
        armCadence();
}

int SlideshowController::effectiveMaxVideos() const
{
    // Without a work tier the cap is worked out as for the normal tier.
    return SlideshowOrder::videoCap(m_defaults.integer(QString::fromLatin1(SlideshowPrefs::maxVideosKey)),
        workTier ? workTier->tier.get() : WorkTier::Tier::normal);
}

void SlideshowController::enforceVideoCapAfterTierChange(WorkTier::Tier tier)
{
    if (!isRunning.get())
        return;
    const int cap = SlideshowOrder::videoCap(
        m_defaults.integer(QString::fromLatin1(SlideshowPrefs::maxVideosKey)), tier);
    for (int slot : SlideshowOrder::videosOverCap(tiles.get(), slotProgress.get(), cap)) {
        // The tile keeps its still picture. The state is set afterwards because
        // tearDownSlotVideo() puts it back to still.
        tearDownSlotVideo(slot, true);
        tileIs(slot, [](SlideshowTileSlot& s) { s.videoState = SlideshowTileSlot::VideoState::finished; });
    }
}

void SlideshowController::applyPlayState()
{
    for (const SlideshowTileSlot& slot : tiles.get()) {
        if (!slot.player)
            continue;
        if (isPaused.get())
            slot.player->pause();
        else
            slot.player->play();
    }
    if (music)
        music->applyMusicState(*this);
}

void SlideshowController::stepScopeUp()
{
    if (!isRunning.get())
        return;
    // Each call goes up one step, from pane to window to full screen, and stays there.
    if (scope.get() == SlideshowScope::pane)
        scope.set(SlideshowScope::window);
    else if (scope.get() == SlideshowScope::window)
        scope.set(SlideshowScope::fullScreen);
}

// --- Outside events

void SlideshowController::assetsChanged()
{
    if (!isRunning.get())
        return;
    QList<QUuid> ids = currentDisplayedIDs();
    if (ids.isEmpty()) {
        stop(QStringLiteral("nothing left to show"));
        return;
    }
    if (m_settings.randomOrder.get())
        SlideshowOrder::shuffle(ids, random);
    m_walk.order = ids;
    // Needs a non-empty order, which the check above ensures. A cursor of 7 in an order of 5
    // becomes 4.
    const auto clampCursor
        = [this] { m_walk.cursor = std::clamp(m_walk.cursor, 0, int(m_walk.order.size()) - 1); };

    // A single tile whose item is still listed goes on undisturbed, cadence included; only the
    // cursor is moved to the item's new place.
    if (tileCount() == 1) {
        const std::optional<QUuid> shown = tiles->at(0).currentID;
        const qsizetype at = shown ? m_walk.order.indexOf(*shown) : -1;
        if (at >= 0) {
            m_walk.cursor = int(at);
            return;
        }
        // In list order the clamped cursor lands on the follower of a removed item: with B shown
        // out of A, B, C, the order becomes A, C and cursor 1 is C.
        clampCursor();
        tearDownSlotVideo(0, false);
        showSlot(0);
        return;
    }

    // In a grid, tiles whose item is still listed are left alone. The cursor restarts from the
    // first of these, and the other tiles, including those not filled yet, are given items from
    // there on.
    const QSet<QUuid> shownNow(ids.begin(), ids.end());
    std::optional<int> firstKept;
    for (const SlideshowTileSlot& slot : tiles.get()) {
        if (slot.currentID && shownNow.contains(*slot.currentID)) {
            firstKept = int(m_walk.order.indexOf(*slot.currentID));
            break;
        }
    }
    if (firstKept)
        m_walk.cursor = *firstKept;
    else
        clampCursor();
    // isRunning is checked on each round because showSlot() may stop the show.
    for (int i = 0; i < tileCount() && isRunning.get(); ++i) {
        const SlideshowTileSlot& slot = tiles->at(i);
        if (slot.currentID && shownNow.contains(*slot.currentID))
            continue;
        tearDownSlotVideo(i, false);
        stepCursor(1, i);
        showSlot(i);
    }
    if (videos && isRunning.get())
        videos->rotatePlayback(*this);
}

void SlideshowController::driveStopped(const QString& root)
{
    if (!isRunning.get())
        return;
    // The closing slash keeps a drive from matching another whose name starts the same:
    // "/Volumes/A" must not match "/Volumes/AB/clip.mov".
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    for (int i = 0; i < tileCount(); ++i) {
        const SlideshowTileSlot& slot = tiles->at(i);
        // Only tiles with a player are affected; a photo already shown stays.
        if (!slot.player || !slot.currentID || !library)
            continue;
        const ImageAsset* item = library->item(*slot.currentID);
        if (!item || !item->path().startsWith(prefix))
            continue;
        // A single tile moves on to the next item, while a grid tile keeps its still picture and
        // counts as finished until it is flipped.
        if (tileCount() == 1) {
            advance(1, i);
        } else {
            tearDownSlotVideo(i, true);
            tileIs(i, [](SlideshowTileSlot& s) { s.videoState = SlideshowTileSlot::VideoState::finished; });
        }
    }
    if (music)
        music->driveStopped(*this, prefix);
}

bool SlideshowController::handleKey(
    int key, Qt::KeyboardModifiers modifiers, const QString& text, bool autoRepeat, QObject* window)
{
    using Kind = SlideshowKeys::Action::Kind;
    // The result says whether the key was used up; only passOn lets it travel further. A key is
    // also used up when its action finds nothing to do.
    const SlideshowKeys::Action action = SlideshowKeys::action(key, modifiers, text);
    // A window that resolves to no viewport counts as viewport 0.
    const int eventViewport = viewportResolver ? viewportResolver(window).value_or(0) : 0;
    switch (action.kind) {
    case Kind::passOn:
        return false;
    case Kind::swallow:
        return true;
    case Kind::stop:
        stop(QStringLiteral("Escape"));
        return true;
    case Kind::stepScopeUp:
        stepScopeUp();
        return true;
    case Kind::togglePanel:
        // Holding the key down toggles the panel once; the repeats are swallowed.
        if (!autoRepeat && panel)
            panel->toggleFor(*this);
        return true;
    case Kind::previous:
        prev(eventViewport);
        return true;
    case Kind::next:
        next(eventViewport);
        return true;
    case Kind::togglePause:
        setPaused(!isPaused.get());
        return true;
    case Kind::rate:
    case Kind::label:
        break;
    }
    // Ratings and labels act on the marked tile only where the user can see
    // which one it is: a single tile, or a paused grid.
    if (tileCount() != 1 && !isPaused.get())
        return true;
    const int index = activeTileIndex->isEmpty() ? 0 : activeTileIndex->first();
    if (!validSlot(index) || !tiles->at(index).currentID || !library)
        return true;
    const ImageLibrary::IDSet ids { *tiles->at(index).currentID };
    if (action.kind == Kind::rate)
        library->setRating(action.digit, ids);
    else
        library->setLabel(LabelColors::fromRawValue(action.digit), ids);
    return true;
}

// --- Reading

std::optional<QUuid> SlideshowController::currentID() const
{
    // The show's current item is the one under the first viewport's marker.
    const int index = activeTileIndex->isEmpty() ? 0 : activeTileIndex->first();
    if (!validSlot(index))
        return std::nullopt;
    return tiles->at(index).currentID;
}

SlideshowController::Ticker SlideshowController::slideTicker() const
{
    Ticker ticker;
    if (!library)
        return ticker;
    // The position is counted from 1 in the library's displayed list, not in the walk, so in
    // random order it jumps about. An item missing from that list leaves current at its default.
    const auto& shown = library->cachedDisplayedAssets();
    ticker.total = int(shown.size());
    if (const std::optional<QUuid> current = currentID())
        for (int i = 0; i < shown.size(); ++i)
            if (shown.at(i).id() == *current) {
                ticker.current = i + 1;
                break;
            }
    return ticker;
}

int SlideshowController::viewport(int tile) const
{
    return SlideshowOrder::viewportOf(tile, tileCount(), viewportCount.get());
}

int SlideshowController::perViewport() const
{
    return SlideshowOrder::perViewport(tileCount(), viewportCount.get());
}

QList<QUuid> SlideshowController::currentDisplayedIDs() const
{
    return SlideshowOrder::displayable(library.data(), m_defaults);
}

// --- Order, fill and cadence

void SlideshowController::buildOrder(std::optional<QUuid> preferredFirst)
{
    m_walk.order = currentDisplayedIDs();
    if (m_settings.randomOrder.get())
        SlideshowOrder::shuffle(m_walk.order, random);
    // Looked up after the shuffle, so the start item is found at its shuffled place. An id that
    // isn't in the order leaves the cursor alone.
    if (preferredFirst) {
        const qsizetype at = m_walk.order.indexOf(*preferredFirst);
        if (at >= 0)
            m_walk.cursor = int(at);
    }
}

void SlideshowController::beginStaggeredFill()
{
    // Set before the first tile is shown, so that the armCadence() reached through showSlot() does
    // nothing until the grid is full.
    isFilling.set(true);
    showSlot(0);
    m_fillCounter = 0;
    if (!isRunning.get())
        return;
    QPointer<SlideshowController> self(this);
    m_fillTimer = m_clock->after(SlideshowOrder::fillInterval(tileCount()), [self] {
        if (self)
            self->fillTick();
    });
}

void SlideshowController::fillTick()
{
    if (!isRunning.get()) {
        invalidateFill();
        return;
    }
    // Repeating: the next step is armed before this one runs.
    QPointer<SlideshowController> self(this);
    // Arming first also lets a stop() inside showSlot() cancel the new step; armed afterwards, it
    // would outlive the show.
    m_fillTimer = m_clock->after(SlideshowOrder::fillInterval(tileCount()), [self] {
        if (self)
            self->fillTick();
    });
    // The timer keeps ticking during a pause, but the counter stands still, so no tile is skipped.
    if (isPaused.get())
        return;
    // Tile 0 is already shown. With 4 tiles, ticks 1 to 3 fill tiles 1 to 3 and the fourth ends
    // the fill.
    ++m_fillCounter;
    if (m_fillCounter < tileCount()) {
        stepCursor(1, m_fillCounter);
        showSlot(m_fillCounter);
    } else {
        // The fill must be ended first, since armCadence() refuses while isFilling is set.
        invalidateFill();
        armCadence();
    }
}

void SlideshowController::invalidateFill()
{
    m_fillTimer.reset();
    if (isFilling.get())
        isFilling.set(false);
}

void SlideshowController::stepCursor(int delta, int excludingSlot)
{
    // The ids on the other tiles are handed to the step; the tile about to change is left out, so
    // its own item doesn't count as taken.
    QSet<QUuid> others;
    for (int i = 0; i < tileCount(); ++i)
        if (i != excludingSlot && tiles->at(i).currentID)
            others.insert(*tiles->at(i).currentID);
    // Stays empty in list order; in random order it supplies a newly shuffled list of what can be
    // shown now.
    std::function<QList<QUuid>()> fresh;
    if (m_settings.randomOrder.get())
        fresh = [this] {
            QList<QUuid> ids = currentDisplayedIDs();
            SlideshowOrder::shuffle(ids, random);
            return ids;
        };
    SlideshowOrder::stepCursor(m_walk, delta, others, fresh);
}

void SlideshowController::showSlot(int slot)
{
    if (!validSlot(slot))
        return;
    if (m_walk.order.isEmpty() || m_walk.cursor < 0 || m_walk.cursor >= m_walk.order.size()) {
        stop(QStringLiteral("nothing left to show"));
        return;
    }
    const QUuid id = m_walk.order.at(m_walk.cursor);
    const ImageAsset* item = library ? library->item(id) : nullptr;
    if (!item) {
        // An item gone from the catalog is passed over; a whole order of
        // them ends the show instead of skipping forever.
        if (++m_skipsInARow > std::max(int(m_walk.order.size()), 1)) {
            m_skipsInARow = 0;
            stop(QStringLiteral("nothing left to show"));
            return;
        }
        advance(1, slot);
        return;
    }
    m_skipsInARow = 0;
    tileIs(slot, [&id](SlideshowTileSlot& s) { s.currentID = id; });
    // The marker follows the tile shown last in its viewport, so in a running grid it moves with
    // every flip.
    const int v = viewport(slot);
    if (v >= 0 && v < activeTileIndex->size()) {
        QList<int> active = activeTileIndex.get();
        active[v] = slot;
        activeTileIndex.set(std::move(active));
    }
    // Stops counting at the largest int instead of overflowing.
    if (m_flipsSincePass < std::numeric_limits<int>::max())
        ++m_flipsSincePass;
    // The count runs over all tiles and includes the fill: with 10 items on 4 tiles, 4 filled
    // tiles and 6 flips complete the pass.
    if (m_settings.stopAfterOnePassPref.get() && !m_walk.order.isEmpty()
        && m_flipsSincePass >= m_walk.order.size())
        postOnePassStop();

    const QString path = item->path();
    // A video goes the photo way when there is no video handler or its path is refused for
    // opening.
    if (item->mediaKind() == MediaKind::video && videos && !FileStateCheck::refusesOpen(path)) {
        const ExtendedMetadata* ext = item->extendedMetadata();
        videos->showVideo(*this, path, ext ? ext->duration() : std::nullopt, slot);
        if (!isPaused.get())
            armCadence();
        return;
    }
    showPhoto(path, slot);
}

void SlideshowController::showPhoto(const QString& path, int slot)
{
    if (!validSlot(slot))
        return;
    tileIs(slot, [&path](SlideshowTileSlot& s) {
        s.photoURL = path;
        s.videoState = SlideshowTileSlot::VideoState::still;
    });
    if (!isPaused.get())
        armCadence();
}

void SlideshowController::postOnePassStop()
{
    QPointer<SlideshowController> self(this);
    // Posted instead of called, because showSlot() is still setting up the tile. start() and
    // stop() drop the handle, so the stop can't reach a later show.
    m_onePassStop = m_clock->soon([self] {
        if (self)
            self->stop(QStringLiteral("one pass done"));
    });
}

void SlideshowController::armCadence()
{
    // A pause isn't checked here: callers look at it where it matters, and cadenceTick() does so
    // again.
    if (isFilling.get() || !isRunning.get())
        return;
    QPointer<SlideshowController> self(this);
    // Replaces a timer still waiting, so there is at most one. The duration is read anew each
    // time, so a changed setting counts from the next arming.
    m_cadenceTimer = m_clock->after(SlideshowOrder::cadencePeriod(m_settings.durationSeconds.get()), [self] {
        if (self)
            self->cadenceTick(false);
    });
}

void SlideshowController::cancelCadence()
{
    m_cadenceTimer.reset();
}

void SlideshowController::cadenceTick(bool forceRoundRobin)
{
    if (!isRunning.get() || isPaused.get() || isFilling.get())
        return;
    m_cadenceTimer.reset();
    if (!forceRoundRobin && m_defaults.boolValue(QString::fromLatin1(SlideshowPrefs::twinkleKey))) {
        const QList<int> candidates = SlideshowOrder::twinkleCandidates(tiles.get(), m_lastTwinkled);
        // Twinkling flips a random tile among the candidates. With none, the timer is armed again
        // here, as no showSlot() follows to do it and the show would stand still.
        if (candidates.isEmpty()) {
            armCadence();
            return;
        }
        // The clamp keeps the index valid whatever the random source returns: 3 for 3 candidates
        // becomes 2.
        const int m
            = candidates.at(std::clamp(random(int(candidates.size())), 0, int(candidates.size()) - 1));
        m_lastTwinkled = m;
        advance(1, m);
        return;
    }
    const std::optional<int> f = SlideshowOrder::roundRobinTile(tiles.get(), m_nextFlip);
    if (!f) {
        armCadence();
        return;
    }
    // The next search starts behind the tile flipped now and wraps round: after tile 3 of 4, (3 +
    // 1) % 4 = 0.
    m_nextFlip = (*f + 1) % tileCount();
    advance(1, *f);
}

void SlideshowController::advance(int delta, int slot)
{
    if (!isRunning.get() || !validSlot(slot))
        return;
    // The new item gets a full period: the running one is dropped and showSlot() arms the next,
    // unless the show is paused.
    cancelCadence();
    tearDownSlotVideo(slot, false);
    QList<QUuid> ids = currentDisplayedIDs();
    if (ids.isEmpty()) {
        stop(QStringLiteral("nothing left to show"));
        return;
    }
    // Compared as sets, so a list that was only sorted differently keeps the present walk; added
    // or removed items rebuild it.
    if (QSet<QUuid>(ids.begin(), ids.end()) != QSet<QUuid>(m_walk.order.begin(), m_walk.order.end())) {
        // Tearing down the video leaves currentID in place, so the rebuilt walk can go on from
        // this tile's item.
        const std::optional<QUuid> kept = tiles->at(slot).currentID;
        if (m_settings.randomOrder.get())
            SlideshowOrder::shuffle(ids, random);
        m_walk.order = ids;
        const qsizetype at = kept ? m_walk.order.indexOf(*kept) : -1;
        m_walk.cursor = at >= 0 ? int(at) : std::clamp(m_walk.cursor, 0, int(m_walk.order.size()) - 1);
    }
    stepCursor(delta, slot);
    showSlot(slot);
}

void SlideshowController::moveActiveMarker(int delta, int v)
{
    if (tileCount() < 2 || v < 0 || v >= activeTileIndex->size())
        return;
    QList<int> active = activeTileIndex.get();
    active[v] = SlideshowOrder::movedMarker(active[v], delta, v, perViewport());
    activeTileIndex.set(std::move(active));
}

void SlideshowController::prev(int v)
{
    if (!isRunning.get())
        return;
    // In a grid, going back only moves the marker; no tile changes its item.
    if (tileCount() == 1)
        advance(-1, 0);
    else
        moveActiveMarker(-1, v);
}

void SlideshowController::next(int v)
{
    if (!isRunning.get())
        return;
    if (tileCount() == 1) {
        advance(1, 0);
        return;
    }
    // The marker moves first, and the tile it lands on is then flipped.
    moveActiveMarker(1, v);
    if (v >= 0 && v < activeTileIndex->size())
        advance(1, activeTileIndex->at(v));
}

// --- Slots

void SlideshowController::tearDownSlotVideo(int slot, bool keepStill)
{
    if (!validSlot(slot))
        return;
    // A still on its way is the tile's kept picture; only a cleared tile drops it.
    if (!keepStill)
        raiseSlotFrameToken(slot);
    // Raised on every teardown, so that work still holding an older player token can be told apart
    // from the present one.
    raiseSlotPlayerToken(slot);
    if (videos)
        videos->releaseSlot(*this, slot);
    const SlideshowTileSlot& before = tiles->at(slot);
    // A tile that shows just a photo needs no change here. Its photoURL and currentID stay in
    // either case; callers replace or clear them.
    const bool hadVideo = before.player || !before.stillImage.isNull()
        || before.videoState != SlideshowTileSlot::VideoState::still;
    if (before.player)
        before.player->pause();
    if (hadVideo)
        tileIs(slot, [keepStill](SlideshowTileSlot& s) {
            s.player.reset();
            if (!keepStill)
                s.stillImage = QImage();
            s.videoState = SlideshowTileSlot::VideoState::still;
        });
    setSlotProgress(slot, 0);
    if (music) {
        // The music's muting follows the videos that still play.
        QPointer<SlideshowController> self(this);
        // Runs later, when this controller may be gone or without music, so both are checked
        // again.
        MainDelivery::post(this, [self] {
            if (self && self->music)
                self->music->applyMusicState(*self);
        });
    }
}

void SlideshowController::updateSlot(int slot, const std::function<void(SlideshowTileSlot&)>& change)
{
    // The checked way to change a tile; an index out of range is ignored.
    if (validSlot(slot))
        tileIs(slot, change);
}

void SlideshowController::setSlotProgress(int slot, double fraction)
{
    if (slot < 0 || slot >= slotProgress->size())
        return;
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    // An unchanged value isn't set again. Fractions are clamped first, so 1.2 after 1.0 changes
    // nothing.
    if (slotProgress->at(slot) == clamped)
        return;
    QList<double> progress = slotProgress.get();
    progress[slot] = clamped;
    slotProgress.set(std::move(progress));
}

int SlideshowController::slotFrameToken(int slot) const
{
    // Tokens in the list start at 1, so the -1 for an index out of range matches none of them.
    return slot >= 0 && slot < m_slotFrameTokens.size() ? m_slotFrameTokens.at(slot) : -1;
}

int SlideshowController::slotPlayerToken(int slot) const
{
    return slot >= 0 && slot < m_slotPlayerTokens.size() ? m_slotPlayerTokens.at(slot) : -1;
}

int SlideshowController::raiseSlotPlayerToken(int slot)
{
    if (slot < 0 || slot >= m_slotPlayerTokens.size())
        return -1;
    // Returns the new token, for the caller to keep and compare later.
    return ++m_slotPlayerTokens[slot];
}

int SlideshowController::raiseSlotFrameToken(int slot)
{
    if (slot < 0 || slot >= m_slotFrameTokens.size())
        return -1;
    return ++m_slotFrameTokens[slot];
}

void SlideshowController::tileIs(int slot, const std::function<void(SlideshowTileSlot&)>& change)
{
    // Changes a copy and sets the list as a whole, so the change arrives as one update. The index
    // isn't checked here; callers must have done so.
    QList<SlideshowTileSlot> changed = tiles.get();
    change(changed[slot]);
    tiles.set(std::move(changed));
}

bool SlideshowController::validSlot(int slot) const
{
    return slot >= 0 && slot < tileCount();
}

} // namespace vt
