#pragma once

#include "map/MainMapFit.h"
#include "map/MapClock.h"
#include "map/MapPrefs.h"
#include "map/PhotoPin.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace vt {

class MapMotion;

// The state of one map view that lives from one update to the next: keeps
// one annotation per pin in step with the pin list, and moves the map when
// the pins change: a single pin makes the map travel to it in the travel
// style in force (cut, fly, hop, ballistic), several pins make it fit them,
// checked once the map has settled and enlarged up to three times before the
// whole-world view. It also follows the map's region changes to carry a hop or
// ballistic trip through its legs. All timers run on the map's clock; every
// one is dropped with the coordinator. Main thread.
class MapPinCoordinator {
public:
    enum class Phase { idle, leg1, leg2 };
    struct FitCheck {
        MapRect rect;
        EdgeInsets insets;
        QList<Coordinate> coordinates;
        int attempt = 1;
    };
    struct Annotation {
        QUuid pinID;
        Coordinate coordinate;
        QString title;
        QString subtitle;
        bool gpsFlagged = false;
        std::optional<QImage> thumbnail;
    };
    // A trip that never settles (the user drags the map during it) ends this
    // long after it started.
    static constexpr int tripWatchdogMs = 4000;
    static constexpr int deferredMoveMs = 250;
    static constexpr int fitCheckMs = 350;
    static constexpr int maxFetches = 4;

    explicit MapPinCoordinator(MapMotion& map);
    ~MapPinCoordinator();
    MapPinCoordinator(const MapPinCoordinator&) = delete;
    MapPinCoordinator& operator=(const MapPinCoordinator&) = delete;

    // --- What the map's owner hands in
    // Whether an arrow key is down now.
    std::function<bool()> arrowKeyDown;
    // Whether the followed catalog's slideshow runs now (for the log only).
    std::function<bool()> slideshowRunningNow;
    // The setting "VT.map.thumbnailBelowPin", read at every apply.
    std::function<bool()> thumbnailBelow;
    // Told after the annotations or the style changed.
    std::function<void()> annotationsChanged;
    std::function<void(MapStyle)> styleChanged;
    std::function<void(bool shows)> showsScaleChanged;
    // Brings the loupe in line with the setting and the pins, after the style.
    std::function<void()> applyLoupe;
    // Loads one pin's picture; `done` runs on the main thread, perhaps at once.
    using PictureDone = std::function<void(std::optional<QImage>)>;
    std::function<void(const QUuid& id, PictureDone done)> fetchThumbnail;
    // What lies over the map: told when the map starts moving and when a move
    // ended (before the trips go on), whether travel holds the loupe's
    // pictures back, and when the map settled outside travel.
    std::function<void()> mapStartedMoving;
    std::function<void()> regionChanged;
    std::function<void(bool suspended)> suspendLoupeSnapshots;
    std::function<void(bool zoomEstablished)> mainMapZoomSettled;
    // The loupe's frame over the map, when one shows.
    std::function<std::optional<MainMapFit::LoupeArea>()> loupeArea;

    // The newest values of the view; every apply reads these.
    QList<PhotoPin> latestPins;
    MapMarkerOption latestMarker = MapMarkerOption::minimalDot;
    MapStyle latestStyle = MapStyle::standardLight;
    bool latestSlideshowDriven = false;
    MapTravelStyle latestSlideshowTravelStyle = MapTravelStyle::fly;
    MapTravelStyle latestManualTravelStyle = MapTravelStyle::cut;
    bool latestShowsScale = true;

    // The map has been made: its first region, then the state.
    void mapCreated();
    // Brings the map in line with the latest values.
    void applyState();

    // The map's own reports.
    void regionWillChange();
    void regionDidChange(bool animated);

    // --- The steps, for the owner and for tests
    QString executeMove(Coordinate dest, const QString& who, MapTravelStyle style);
    void scheduleManualMove(Coordinate dest, const QString& who);
    QString startBallistic(Coordinate dest, MapPoint destPoint, const QString& who);
    void fitPins(const QList<Coordinate>& coordinates, bool thumbBelow);
    void refit(const FitCheck& check);
    void showWholeWorld(const QList<Coordinate>& coordinates);
    void checkFit();
    // The map's centre lies within a quarter of the visible width of the point
    // both ways, east-west the shorter way around.
    bool settledAt(Coordinate point) const;
    // Starts fetching the pictures that pins still lack, at most four at a
    // time; each finished fetch starts the next. A pin whose fetch gave none
    // is not fetched again while it stays on the map.
    void requestMissingThumbnails();

    // --- State, read by the view and by tests
    const QList<Annotation>& annotations() const { return m_annotations; }
    // Raised each time the annotations are made anew, so their places may
    // have changed; not when only a title, flag or picture changes.
    quint64 annotationsGeneration() const { return m_annotationsGeneration; }
    std::optional<MapStyle> lastAppliedStyle;
    std::optional<bool> lastAppliedShowsScale;
    QSet<QString> lastPinSet;
    std::optional<MapMarkerOption> lastMarker;
    bool lastThumbBelow = false;
    QHash<QUuid, QImage> lastThumbByID;
    QSet<QUuid> inFlightFetches;
    QSet<QUuid> failedFetches;
    bool hasSetInitialZoom = false;
    std::optional<FitCheck> pendingFitCheck;
    Phase ballisticPhase = Phase::idle;
    int ballisticGeneration = 0;
    std::optional<Coordinate> ballisticDestination;
    std::optional<Coordinate> ballisticMidpoint;
    double ballisticHighAltitude = 0;
    double ballisticReturnAltitude = 0;
    Phase hopPhase = Phase::idle;
    int hopGeneration = 0;
    std::optional<Coordinate> hopDestination;
    std::optional<Coordinate> hopOutPoint;
    std::optional<Coordinate> hopLeadTarget;
    std::optional<Coordinate> pendingHopDestination;
    bool pendingMoveAwaitingIdle = false;
    std::function<void()> pendingMoveFire;
    bool hasPendingManualMove() const { return bool(m_hopStartWork); }
    bool fitCheckScheduled() const { return bool(m_fitCheckWork); }

private:
    struct Turned {
        qint64 baseKey = 0;
        int turns = 0;
        QImage out;
    };
    std::optional<QImage> pictureFor(const PhotoPin& pin);
    QImage turned(const QImage& picture, const PhotoPin& pin);
    void singlePinMove(const PhotoPin& pin);
    void cancelDeferredMove();
    void cancelFitCheck();
    void continueTrips(bool animated);
    void afterTravel();
    void endBallistic();
    void armHopWatchdog();
    MapClock& clock() const;
    void fetchDone(const QUuid& id, std::optional<QImage> picture);

    MapMotion& m_map;
    QList<Annotation> m_annotations;
    quint64 m_annotationsGeneration = 0;
    QHash<QUuid, Turned> m_turnedByID;
    MapClock::TimerHandle m_hopStartWork;
    MapClock::TimerHandle m_fitCheckWork;
    MapClock::TimerHandle m_ballisticWatchdog;
    MapClock::TimerHandle m_hopWatchdog;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_requesting = false;
    bool m_requestAgain = false;
};

} // namespace vt
