#pragma once

#include "platform/NotificationCenter.h"
#include "platform/Published.h"
#include "slideshow/SlideshowClock.h"
#include "slideshow/SlideshowOrder.h"
#include "slideshow/SlideshowScope.h"
#include "slideshow/SlideshowSettings.h"
#include "slideshow/SlideshowTileSlot.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace vt {

class ImageLibrary;
class SlideshowKeyMonitor;
class SlideshowMusic;
class SlideshowPanel;
class SlideshowVideos;
class UserDefaults;

// The engine of one catalog window's slideshow: which of the window's shown
// items play, in which order, in which tile, and when each tile changes. At
// the start a grid is filled one tile after another within about five
// seconds; then one tile changes per tick of a one-shot cadence timer, in
// turn or at random (twinkle). Tiles are spread over `viewportCount`
// viewports (screens), each owning a block of tiles with one active marker.
//
// The tile views draw what the published values say. What this class leaves
// to others, each handed in where the window is wired and each optional:
//   videos      plays tile videos (without it videos show as photos),
//   music       the background music,
//   panel       the floating settings panel,
//   keyMonitor  hands the application's key presses to handleKey().
// Main thread only; timers go through the clock and find the controller
// gone or stopped harmlessly.
class SlideshowController : public QObject {
    Q_OBJECT
public:
    explicit SlideshowController(UserDefaults& defaults, QObject* parent = nullptr);
    SlideshowController(
        UserDefaults& defaults, std::shared_ptr<SlideshowClock> clock, QObject* parent = nullptr);
    ~SlideshowController() override;

    // Told before any published value changes.
    ObjectWillChange objectWillChange;

    // --- Show state
    Published<bool> isRunning { &objectWillChange, false };
    Published<bool> isPaused { &objectWillChange, false };
    // The staggered fill runs; the map window ignores the show meanwhile.
    Published<bool> isFilling { &objectWillChange, false };
    Published<SlideshowScope> scope { &objectWillChange, SlideshowScope::pane };

    // --- Tiles and viewports. Viewport v owns the block of perViewport()
    // tiles that starts at v * perViewport().
    Published<QList<SlideshowTileSlot>> tiles { &objectWillChange, { SlideshowTileSlot {} } };
    // Per tile, the playback fraction 0 to 1 of its video; 0 when none.
    Published<QList<double>> slotProgress { &objectWillChange, { 0.0 } };
    // Per viewport, the index into tiles of its marked tile.
    Published<QList<int>> activeTileIndex { &objectWillChange, { 0 } };
    Published<int> viewportCount { &objectWillChange, 1 };

    // --- The look, taken from the settings at every start.
    Published<int> gridRows { &objectWillChange, 1 };
    Published<int> gridCols { &objectWillChange, 1 };
    Published<double> activeBorderThickness { &objectWillChange, 4 };
    Published<QColor> activeBorderColor { &objectWillChange, QColor(Qt::black) };
    Published<QColor> activeTileBackground { &objectWillChange, QColor(Qt::black) };
    Published<bool> activeOverlayShow { &objectWillChange, false };
    Published<int> activeOverlayFields { &objectWillChange, 0 };
    Published<QColor> activeOverlayColor { &objectWillChange, QColor(Qt::white) };
    Published<Qt::Alignment> activeOverlayAlignment { &objectWillChange, Qt::AlignLeading };
    Published<QString> activeOverlayFontName { &objectWillChange };
    Published<double> activeOverlayFontSize { &objectWillChange, 11 };

    // The settings the settings view edits, stored on every change.
    SlideshowSettings& settings() { return m_settings; }
    const SlideshowSettings& settings() const { return m_settings; }

    // Set by the window content when its content is shown.
    QPointer<ImageLibrary> library;

    // The parts others fill; see the class comment.
    std::shared_ptr<SlideshowVideos> videos;
    std::shared_ptr<SlideshowMusic> music;
    std::shared_ptr<SlideshowPanel> panel;
    std::shared_ptr<SlideshowKeyMonitor> keyMonitor;
    // Gives the viewport a window shows, set while a show plays on all
    // screens; none means viewport 0.
    std::function<std::optional<int>(QObject* window)> viewportResolver;
    // The machine's work tier, which caps the tile videos; tests hand in their own.
    WorkTier* workTier = &WorkTier::shared();
    // Shuffles and twinkles; tests hand in their own.
    SlideshowOrder::RandomBelow random = SlideshowOrder::systemRandom();

    // --- Operations
    // Starts a show of the library's displayable shown items, beginning at
    // startID when it is one of them. Without a library or anything to show
    // nothing changes (a shown list of audio only says so in the status).
    void start(std::optional<QUuid> startID = std::nullopt,
        std::optional<int> viewportCountOverride = std::nullopt,
        SlideshowScope initialScope = SlideshowScope::pane);
    // Ends the show; may be called when none runs. The reason changes nothing.
    void stop(const QString& reason);
    // Ignored when not running.
    void setPaused(bool paused);
    void prev(int viewport);
    void next(int viewport);
    // pane -> window -> full screen.
    void stepScopeUp();
    // The library's shown items changed.
    void assetsChanged();
    // The drive at this root stopped answering.
    void driveStopped(const QString& root);
    // A key press meant for the show, pressed in `window` (which tells the
    // viewport on all screens); true when the show took it.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers, const QString& text, bool autoRepeat,
        QObject* window = nullptr);

    // The item in the active tile of viewport 0.
    std::optional<QUuid> currentID() const;
    // The 1-based place of currentID() in the shown list (0 when not there),
    // and the length of the shown list.
    struct Ticker {
        int current = 0;
        int total = 0;
        bool operator==(const Ticker&) const = default;
    };
    Ticker slideTicker() const;
    int viewport(int tile) const;
    int perViewport() const;
    // The item of the active tile when the show last stopped.
    std::optional<QUuid> lastShownID() const { return m_lastShownID; }
    // Raised at every start, so late callbacks of an earlier show can be told apart.
    int showNumber() const { return m_showNumber; }
    std::optional<int> viewportCountOverride() const { return m_viewportCountOverride; }

    // --- The engine's steps, for the video and music players.
    QList<QUuid> currentDisplayedIDs() const;
    void showSlot(int slot);
    void advance(int delta, int slot);
    void armCadence();
    // Sets the tile's photo, marks it still and re-arms the cadence unless paused.
    void showPhoto(const QString& path, int slot);
    // Stops and drops the tile's player; with keepStill its held picture stays.
    void tearDownSlotVideo(int slot, bool keepStill);
    // How many tile videos may play at once now.
    int effectiveMaxVideos() const;
    // A new work tier: the videos that have played the least stop, keeping
    // their pictures, until no more play than the cap.
    void enforceVideoCapAfterTierChange(WorkTier::Tier tier);
    // Plays or pauses every tile player by isPaused, then the music.
    void applyPlayState();
    // Changes one slot in place; ignored when out of range.
    void updateSlot(int slot, const std::function<void(SlideshowTileSlot&)>& change);
    void setSlotProgress(int slot, double fraction);
    int slotFrameToken(int slot) const;
    int slotPlayerToken(int slot) const;
    int raiseSlotPlayerToken(int slot);
    int raiseSlotFrameToken(int slot);

    // The play order, its cursor and the tiles shown since the start (for tests).
    const QList<QUuid>& order() const { return m_walk.order; }
    int cursor() const { return m_walk.cursor; }
    int flipsSincePass() const { return m_flipsSincePass; }
    bool cadenceArmed() const { return bool(m_cadenceTimer); }

private:
    void init();
    void resetSlots();
    void buildOrder(std::optional<QUuid> preferredFirst);
    void beginStaggeredFill();
    void fillTick();
    void invalidateFill();
    void stepCursor(int delta, int excludingSlot);
    void cadenceTick(bool forceRoundRobin);
    void moveActiveMarker(int delta, int viewport);
    void cancelCadence();
    void postOnePassStop();
    void tileIs(int slot, const std::function<void(SlideshowTileSlot&)>& change);
    bool validSlot(int slot) const;
    int tileCount() const { return int(tiles->size()); }

    UserDefaults& m_defaults;
    std::shared_ptr<SlideshowClock> m_clock;
    SlideshowSettings m_settings;

    SlideshowOrder::Walk m_walk;
    int m_flipsSincePass = 0;
    SlideshowClock::TimerHandle m_cadenceTimer;
    SlideshowClock::TimerHandle m_fillTimer;
    SlideshowClock::TimerHandle m_onePassStop;
    int m_fillCounter = 0;
    int m_nextFlip = 0;
    std::optional<int> m_lastTwinkled;
    QList<int> m_slotFrameTokens { 0 };
    QList<int> m_slotPlayerTokens { 0 };
    std::optional<int> m_viewportCountOverride;
    std::optional<QUuid> m_lastShownID;
    int m_showNumber = 0;
    // Items skipped in a row because they left the library; bounded by the order.
    int m_skipsInARow = 0;
    NotificationCenter::Token m_driveObserver = 0;
    Subscription m_throttleObserver;
};

} // namespace vt
