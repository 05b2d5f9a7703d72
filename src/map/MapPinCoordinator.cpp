/*
 * Keeps a map's annotations, their thumbnails and its camera in step with the latest pins.
 * applyState updates or rebuilds the annotations, asks for missing pictures and, when the set of
 * pins changed, sends the camera to a single pin or fits several. A hop or ballistic trip has two
 * legs, driven by regionDidChange: when the camera settles where a leg should end, continueTrips
 * starts the next leg or ends the trip. Fit checks and the session's remembered region wait until
 * no trip is under way. Manual moves may wait for a timer and for a ballistic trip to end.
 */
#include "map/MapPinCoordinator.h"

#include "library/Orientation.h"
#include "map/MapMotion.h"
#include "map/MapSessionMemory.h"
#include "map/MapWords.h"
#include "map/WorldFit.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>

namespace vt {

using MapProjection::worldWidth;

namespace {

// In metres; caps the climb of a ballistic trip.
constexpr double maxApexAltitude = 40000000.0;

// The tolerance is relative to the target: with 0.25, a target of 1000 accepts 750 to 1250.
bool within(double value, double target, double fraction)
{
    return std::fabs(value - target) <= fraction * std::fabs(target);
}

} // namespace

MapPinCoordinator::MapPinCoordinator(MapMotion& map)
    : m_map(map)
{
}

MapPinCoordinator::~MapPinCoordinator()
{
    *m_alive = false;
}

MapClock& MapPinCoordinator::clock() const
{
    return m_map.clock();
}

void MapPinCoordinator::mapCreated()
{
    const std::optional<MapRegion>& remembered = MapSessionMemory::region();
    if (!remembered) {
        m_map.setTarget(m_map.camera().targetForSpan({ 45, -100 }, 45, 60), false);
    } else {
        m_map.setTarget(m_map.camera().targetForSpan(
                            remembered->center, remembered->latitudeDelta, remembered->longitudeDelta),
            false);
        // With the flag set, the next single pin is travelled to at the present zoom instead of
        // getting the first pin's close view.
        hasSetInitialZoom = MapSessionMemory::userAdjustedZoom();
    }
    applyState();
}

// Brings the map in line with the latest values and may be called at any change of them. The last
// applied values decide how much is done: annotations are edited in place if only names, flags or
// pictures differ, and the camera moves only for a different set of pins.
void MapPinCoordinator::applyState()
{
    bool annotationsMoved = false;
    // Empty before the first call, so the first style is sent on whatever it is.
    if (!lastAppliedStyle || *lastAppliedStyle != latestStyle) {
        lastAppliedStyle = latestStyle;
        if (styleChanged)
            styleChanged(latestStyle);
    }
    if (!lastAppliedShowsScale || *lastAppliedShowsScale != latestShowsScale) {
        lastAppliedShowsScale = latestShowsScale;
        if (showsScaleChanged)
            showsScaleChanged(latestShowsScale);
    }
    if (applyLoupe)
        applyLoupe();

    // Compared as a set, so pins that merely change their order do not move the camera.
    QSet<QString> keys;
    keys.reserve(latestPins.size());
    for (const PhotoPin& pin : std::as_const(latestPins))
        keys.insert(pin.key());
    const bool sameSet = keys == lastPinSet;
    const bool thumbBelow = thumbnailBelow ? thumbnailBelow() : false;

    if (sameSet && lastMarker && *lastMarker == latestMarker && thumbBelow == lastThumbBelow) {
        // The annotations stay as they are and each looks up its pin by id; one whose id is no
        // longer found is left alone.
        QHash<QUuid, const PhotoPin*> byID;
        for (const PhotoPin& pin : std::as_const(latestPins))
            byID.insert(pin.id, &pin);
        for (Annotation& a : m_annotations) {
            const PhotoPin* pin = byID.value(a.pinID);
            if (!pin)
                continue;
            if (a.title != pin->name) {
                a.title = pin->name;
                annotationsMoved = true;
            }
            if (a.gpsFlagged != pin->gpsFlagged) {
                a.gpsFlagged = pin->gpsFlagged;
                a.subtitle = pin->gpsFlagged ? MapWords::fixFlaggedSubtitle() : QString();
                annotationsMoved = true;
            }
            const std::optional<QImage> picture = pictureFor(*pin);
            // Cache keys tell pictures apart without comparing pixels, with 0 for no picture. This
            // relies on turned handing back the same image for an unchanged pin; a fresh rotation
            // each time would look like a new picture.
            const qint64 was = a.thumbnail ? a.thumbnail->cacheKey() : 0;
            const qint64 now = picture ? picture->cacheKey() : 0;
            if (was != now) {
                a.thumbnail = picture;
                annotationsMoved = true;
            }
        }
    } else {
        lastThumbBelow = thumbBelow;
        lastMarker = latestMarker;
        lastPinSet = keys;
        QSet<QUuid> pinned;
        for (const PhotoPin& pin : std::as_const(latestPins))
            pinned.insert(pin.id);
        // Pictures are remembered only for pins still present, or the store would grow with each
        // new set.
        for (auto it = lastThumbByID.begin(); it != lastThumbByID.end();) {
            if (!pinned.contains(it.key()))
                it = lastThumbByID.erase(it);
            else
                ++it;
        }
        // A pin that left and comes back is fetched again.
        for (auto it = failedFetches.begin(); it != failedFetches.end();) {
            if (!pinned.contains(*it))
                it = failedFetches.erase(it);
            else
                ++it;
        }
        m_annotations.clear();
        m_annotations.reserve(latestPins.size());
        for (const PhotoPin& pin : std::as_const(latestPins)) {
            Annotation a;
            a.pinID = pin.id;
            a.coordinate = { pin.latitude, pin.longitude };
            a.title = pin.name;
            a.gpsFlagged = pin.gpsFlagged;
            a.subtitle = pin.gpsFlagged ? MapWords::fixFlaggedSubtitle() : QString();
            a.thumbnail = pictureFor(pin);
            m_annotations.append(std::move(a));
        }
        // Counts rebuilds only; edits in place leave the generation as it is.
        ++m_annotationsGeneration;
        annotationsMoved = true;
    }
    if (annotationsMoved && annotationsChanged)
        annotationsChanged();
    // Comes after the annotations are built, because a picture may arrive during this call and
    // fetchDone looks for its annotation.
    requestMissingThumbnails();

    // A new marker or thumbnail position alone rebuilds the annotations but leaves the camera
    // where it is.
    if (sameSet)
        return;
    // A check still waiting belongs to the former pins and would refit the map around them.
    pendingFitCheck.reset();
    cancelFitCheck();
    if (latestPins.isEmpty())
        return;
    if (latestPins.size() == 1) {
        singlePinMove(latestPins.first());
        return;
    }
    // Fitting several pins overrides a trip or a queued move. A trip's watchdog may still fire,
    // but finds its phase idle or a newer generation and does nothing.
    ballisticPhase = Phase::idle;
    hopPhase = Phase::idle;
    cancelDeferredMove();
    pendingMoveAwaitingIdle = false;
    pendingMoveFire = {};
    // Going from several pins to one then counts as a move, not as the first pin.
    hasSetInitialZoom = true;
    QList<Coordinate> coordinates;
    coordinates.reserve(latestPins.size());
    for (const PhotoPin& pin : std::as_const(latestPins))
        coordinates.append({ pin.latitude, pin.longitude });
    fitPins(coordinates, thumbBelow);
}

// Prefers the pin's own picture and remembers it, so that a later pin with the same id but no
// picture still shows one. Pictures are stored unturned, and the pin's present turns are applied
// on the way out.
std::optional<QImage> MapPinCoordinator::pictureFor(const PhotoPin& pin)
{
    if (!pin.wantsThumbnail)
        return std::nullopt;
    if (pin.thumbnail) {
        lastThumbByID.insert(pin.id, *pin.thumbnail);
        return turned(*pin.thumbnail, pin);
    }
    const auto it = lastThumbByID.constFind(pin.id);
    if (it == lastThumbByID.constEnd())
        return std::nullopt;
    return turned(*it, pin);
}

QImage MapPinCoordinator::turned(const QImage& picture, const PhotoPin& pin)
{
    if (pin.turns % 4 == 0)
        return picture;
    const auto it = m_turnedByID.constFind(pin.id);
    // A kept rotation is valid only for the same base picture and the same number of turns.
    if (it != m_turnedByID.constEnd() && it->baseKey == picture.cacheKey() && it->turns == pin.turns)
        return it->out;
    // The remainder keeps its sign in C++, so the sum brings it into 0 to 3: -1 turn gives -1 + 4
    // = 3, and 5 turns give 1.
    const QImage out = Orientation::rotate(picture, ((pin.turns % 4) + 4) % 4);
    m_turnedByID.insert(pin.id, { picture.cacheKey(), pin.turns, out });
    return out;
}

void MapPinCoordinator::requestMissingThumbnails()
{
    if (!fetchThumbnail)
        return;
    // A picture in the memory cache comes back at once: the visit goes on
    // after it instead of inside it.
    if (m_requesting) {
        // Only a note for the outer call, whose loop then goes over the pins once more.
        m_requestAgain = true;
        return;
    }
    m_requesting = true;
    do {
        m_requestAgain = false;
        // Iterates over a copy, since a callback that answers at once may lead to latestPins being
        // replaced.
        const QList<PhotoPin> pins = latestPins;
        for (const PhotoPin& pin : pins) {
            // The pins left over get their turn when a fetch ends, as fetchDone calls this method
            // again.
            if (inFlightFetches.size() >= maxFetches)
                break;
            if (!pin.wantsThumbnail || pin.thumbnail || lastThumbByID.contains(pin.id))
                continue;
            if (inFlightFetches.contains(pin.id) || failedFetches.contains(pin.id))
                continue;
            // Marked before the call: if the answer came inside it, fetchDone would remove the id
            // first and a later insert would leave it in flight for good.
            inFlightFetches.insert(pin.id);
            // An answer may come after this object is gone; the weak pointer has then expired and
            // the answer is dropped.
            std::weak_ptr<bool> alive = m_alive;
            const QUuid id = pin.id;
            fetchThumbnail(id, [this, alive, id](std::optional<QImage> picture) {
                if (!alive.expired())
                    fetchDone(id, std::move(picture));
            });
        }
    } while (m_requestAgain);
    m_requesting = false;
}

void MapPinCoordinator::fetchDone(const QUuid& id, std::optional<QImage> picture)
{
    inFlightFetches.remove(id);
    if (!picture || picture->isNull()) {
        // Remembering the failure keeps the request at the end of this method from asking for the
        // same picture over and over.
        failedFetches.insert(id);
    } else {
        lastThumbByID.insert(id, *picture);
        const auto pin = std::find_if(latestPins.cbegin(), latestPins.cend(),
            [&](const PhotoPin& p) { return p.id == id && p.wantsThumbnail; });
        const auto annotation = std::find_if(
            m_annotations.begin(), m_annotations.end(), [&](const Annotation& a) { return a.pinID == id; });
        // The pin may have left or stopped wanting a thumbnail during the fetch; the picture is
        // then remembered but not shown.
        if (pin != latestPins.cend() && annotation != m_annotations.end()) {
            annotation->thumbnail = turned(*picture, *pin);
            if (annotationsChanged)
                annotationsChanged();
        }
    }
    requestMissingThumbnails();
}

// Chooses between a first close view, a move now and a deferred one. Slideshow moves start at
// once. Manual ones start at once only when no ballistic trip is under way and the pin is in view
// or the style is cut; the rest wait, so stepping quickly through photos does not start a trip for
// each.
void MapPinCoordinator::singlePinMove(const PhotoPin& pin)
{
    const Coordinate dest { pin.latitude, pin.longitude };
    QString branch;
    if (!hasSetInitialZoom) {
        hasSetInitialZoom = true;
        m_map.setTarget(m_map.camera().targetForDistances(dest, 2000, 2000), false);
        branch = QStringLiteral("first-pin-establish");
    } else {
        const QString who = latestSlideshowDriven ? QStringLiteral("slideshow") : QStringLiteral("manual");
        const MapTravelStyle style
            = latestSlideshowDriven ? latestSlideshowTravelStyle : latestManualTravelStyle;
        // A hop is dropped here but a ballistic trip keeps its phase: a manual move waits for it,
        // and a new ballistic trip takes over its return altitude.
        hopPhase = Phase::idle;
        cancelDeferredMove();
        pendingMoveAwaitingIdle = false;
        pendingMoveFire = {};
        const QString queued = who + QStringLiteral("-queued-") + MapKinds::rawValue(style);
        if (latestSlideshowDriven) {
            branch = executeMove(dest, who, style);
        } else if (ballisticPhase != Phase::idle) {
            scheduleManualMove(dest, who);
            branch = queued;
        } else {
            const MapPoint p = MapProjection::point(dest);
            const MapRect v = m_map.camera().visibleRect();
            // A view across the world's seam can run past worldWidth. If it spans 0.95 to 1.05 of
            // the width, a pin at 0.02 is found only as 1.02.
            const bool inside = v.contains(p) || v.contains({ p.x + worldWidth, p.y });
            if (inside || style == MapTravelStyle::cut) {
                branch = executeMove(dest, who, style);
            } else {
                scheduleManualMove(dest, who);
                branch = queued;
            }
        }
    }
    const bool runningNow = slideshowRunningNow && slideshowRunningNow();
    Log::diagnostic(QStringLiteral("VT-2D-SIGNAL single-pin move: driven=%1 runningNow=%2 branch=%3")
                        .arg(latestSlideshowDriven ? 1 : 0)
                        .arg(runningNow ? 1 : 0)
                        .arg(branch));
}

// Starts the move and returns the name of the branch taken, for the log. A pin already in view is
// panned to whatever the style.
QString MapPinCoordinator::executeMove(Coordinate dest, const QString& who, MapTravelStyle style)
{
    const MapPoint p = MapProjection::point(dest);
    const MapRect v = m_map.camera().visibleRect();
    if (v.contains(p) || v.contains({ p.x + worldWidth, p.y })) {
        m_map.setCenter(dest, true);
        return who + QStringLiteral("-near-pan");
    }
    switch (style) {
    case MapTravelStyle::cut:
        m_map.setCenter(dest, false);
        return who + QStringLiteral("-far-cut");
    case MapTravelStyle::fly:
        m_map.setCenter(dest, true);
        return who + QStringLiteral("-far-fly");
    case MapTravelStyle::hop: {
        const MapPoint c = m_map.camera().center();
        const double dx = MapProjection::shortestDX(c.x, p.x);
        const double dy = p.y - c.y;
        const double d = std::hypot(dx, dy);
        // A hop pans one view width towards the pin, jumps, and pans the last width. At a distance
        // of 10 widths the jump skips 8; at 2 or fewer the two points would meet or cross, so a
        // plain pan is made instead.
        if (d > 2 * v.width) {
            const double sx = dx / d * v.width;
            const double sy = dy / d * v.width;
            const MapPoint lead { MapProjection::wrapX(c.x + sx), MapProjection::clampY(c.y + sy) };
            const MapPoint out { MapProjection::wrapX(p.x - sx), MapProjection::clampY(p.y - sy) };
            hopDestination = dest;
            hopOutPoint = MapProjection::coordinate(out);
            hopLeadTarget = MapProjection::coordinate(lead);
            hopPhase = Phase::leg1;
            if (suspendLoupeSnapshots)
                suspendLoupeSnapshots(true);
            // Makes a watchdog armed for an earlier hop recognise that it is out of date.
            ++hopGeneration;
            armHopWatchdog();
            m_map.setCenter(*hopLeadTarget, true);
            return who + QStringLiteral("-far-hop");
        }
        m_map.setCenter(dest, true);
        return who + QStringLiteral("-far-hop-degenerate-fly");
    }
    case MapTravelStyle::ballistic:
        return who + startBallistic(dest, p, who);
    }
    return who;
}

// Climbs to a point halfway and comes down at the destination. Only the first leg starts here;
// continueTrips starts the descent once the camera has settled at the top.
QString MapPinCoordinator::startBallistic(Coordinate dest, MapPoint destPoint, const QString&)
{
    const MapRect v = m_map.camera().visibleRect();
    const MapPoint c = m_map.camera().center();
    const double dx = MapProjection::shortestDX(c.x, destPoint.x);
    const double dy = destPoint.y - c.y;
    const double d = std::hypot(dx, dy);
    if (d <= 0.75 * v.width) {
        m_map.setCenter(dest, true);
        return QStringLiteral("-far-ballistic-degenerate-fly");
    }
    const MapPoint mid { MapProjection::wrapX(c.x + dx / 2), c.y + dy / 2 };
    const Coordinate midpoint = MapProjection::coordinate(mid);
    // Metres per map point depend on latitude, so the midpoint's stands for the whole way.
    const double meters = d * MapProjection::metersPerMapPoint(midpoint.latitude);
    // During a trip the camera is somewhere in its climb or descent. Taking that altitude would
    // leave the map zoomed out after each interrupted trip, so the first trip's return altitude is
    // carried on.
    const double returnAltitude
        = ballisticPhase != Phase::idle ? ballisticReturnAltitude : m_map.camera().altitude();
    // A way of 1,000 km from 5 km up climbs to 1,500 km; one of 30,000 km would need 45,000 km and
    // is held at 40,000.
    const double high = std::min(maxApexAltitude, std::max(returnAltitude, 1.5 * meters));
    ballisticDestination = dest;
    ballisticMidpoint = midpoint;
    ballisticReturnAltitude = returnAltitude;
    ballisticHighAltitude = high;
    ballisticPhase = Phase::leg1;
    if (suspendLoupeSnapshots)
        suspendLoupeSnapshots(true);
    const int generation = ++ballisticGeneration;
    m_map.setCamera(midpoint, high, true);
    m_ballisticWatchdog = clock().after(tripWatchdogMs, [this, generation] {
        if (ballisticGeneration != generation || ballisticPhase == Phase::idle)
            return;
        // Ends a trip that did not settle in time, for instance because the user dragged the map
        // away, so that a waiting manual move can go on.
        endBallistic();
    });
    return QStringLiteral("-far-ballistic");
}

void MapPinCoordinator::endBallistic()
{
    ballisticPhase = Phase::idle;
    ballisticDestination.reset();
    ballisticMidpoint.reset();
    if (pendingMoveAwaitingIdle && pendingMoveFire) {
        // Called through a copy, because the function clears pendingMoveFire while it runs and
        // would otherwise destroy itself.
        const std::function<void()> fire = pendingMoveFire;
        fire();
    }
}

void MapPinCoordinator::armHopWatchdog()
{
    // A hop whose legs never settle would keep fit checks and the session's
    // place suspended for good: it ends on its own after the watchdog's time.
    const int generation = hopGeneration;
    m_hopWatchdog = clock().after(tripWatchdogMs, [this, generation] {
        if (hopGeneration != generation || hopPhase == Phase::idle)
            return;
        hopPhase = Phase::idle;
        hopDestination.reset();
        hopOutPoint.reset();
        hopLeadTarget.reset();
        // With a ballistic trip still under way, this waits for that trip's own end.
        if (ballisticPhase == Phase::idle)
            afterTravel();
    });
}

// Each call replaces the destination and restarts the wait, so of several quick steps only the
// last pin is travelled to. The travel style is read when the wait ends, not when the move is
// queued.
void MapPinCoordinator::scheduleManualMove(Coordinate dest, const QString& who)
{
    pendingHopDestination = dest;
    m_hopStartWork = clock().after(deferredMoveMs, [this, who] {
        if (!pendingHopDestination)
            return;
        const Coordinate target = *pendingHopDestination;
        // While an arrow key is held the wait starts over, and the map moves only after its
        // release.
        if (arrowKeyDown && arrowKeyDown()) {
            scheduleManualMove(target, who);
            return;
        }
        m_hopStartWork.reset();
        if (ballisticPhase == Phase::idle) {
            pendingHopDestination.reset();
            const QString branch = executeMove(target, who, latestManualTravelStyle);
            Log::diagnostic(QStringLiteral("VT-2D-SIGNAL deferred-fire: branch=%1").arg(branch));
            return;
        }
        // The wait is over but a ballistic trip is not: the move is parked for endBallistic, which
        // sends it through the wait once more.
        pendingMoveAwaitingIdle = true;
        pendingMoveFire = [this, who] {
            if (!pendingHopDestination)
                return;
            pendingMoveAwaitingIdle = false;
            const Coordinate again = *pendingHopDestination;
            pendingMoveFire = {};
            scheduleManualMove(again, who);
        };
    });
}

// Stops the timer only. A move parked behind a ballistic trip lives in pendingMoveFire, which the
// callers clear themselves.
void MapPinCoordinator::cancelDeferredMove()
{
    m_hopStartWork.reset();
}

void MapPinCoordinator::cancelFitCheck()
{
    m_fitCheckWork.reset();
}

// Moves to a rectangle around the pins and leaves a check behind, which runs once the map has come
// to rest. Pins that cannot fit together go straight to the widest view.
void MapPinCoordinator::fitPins(const QList<Coordinate>& coordinates, bool thumbBelow)
{
    const std::optional<MapRect> rect = MainMapFit::pinsRect(coordinates);
    if (!rect)
        return;
    const EdgeInsets insets
        = MainMapFit::fitInsets(m_map.camera(), *rect, thumbBelow, loupeArea ? loupeArea() : std::nullopt);
    if (MainMapFit::cannotAllFit(m_map.camera().viewSize(), *rect, insets)) {
        showWholeWorld(coordinates);
        return;
    }
    pendingFitCheck = FitCheck { *rect, insets, coordinates, 1 };
    m_map.setVisibleRect(*rect, insets, true);
}

void MapPinCoordinator::refit(const FitCheck& check)
{
    const MapRect bigger = MainMapFit::enlarged(check.rect);
    // Attempts 1 and 2 each lead to a larger rectangle; when attempt 3 fails as well, the widest
    // view ends the series.
    if (check.attempt > 2 || MainMapFit::cannotAllFit(m_map.camera().viewSize(), bigger, check.insets)) {
        showWholeWorld(check.coordinates);
        return;
    }
    pendingFitCheck = FitCheck { bigger, check.insets, check.coordinates, check.attempt + 1 };
    m_map.setVisibleRect(bigger, check.insets, true);
}

void MapPinCoordinator::showWholeWorld(const QList<Coordinate>& coordinates)
{
    // No check is left behind, since pins may stay outside this view and refitting would lead back
    // here.
    pendingFitCheck.reset();
    cancelFitCheck();
    const MapSize size = m_map.camera().viewSize();
    // Map width turned into degrees of longitude: half of worldWidth gives 180.
    const double span = MainMapFit::widestRect({}, size).width / worldWidth * 360.0;
    const std::optional<Coordinate> center
        = WorldFit::busiestHalf(coordinates, span, m_map.camera().centerCoordinate().longitude);
    if (!center)
        return;
    m_map.setVisibleRect(MainMapFit::widestRect(*center, size), {}, true);
}

void MapPinCoordinator::checkFit()
{
    if (!pendingFitCheck)
        return;
    const FitCheck check = *pendingFitCheck;
    // Cleared before the pins are tested, because refit stores the next check in the same place.
    pendingFitCheck.reset();
    const MapSize size = m_map.camera().viewSize();
    // Pins may reach 24 points into the inset but must stay 8 from the edge: an inset of 60 allows
    // 36, one of 20 allows 8.
    const double left = std::max(check.insets.left - 24, 8.0);
    const double right = size.width - std::max(check.insets.right - 24, 8.0);
    const double top = std::max(check.insets.top - 24, 8.0);
    const double bottom = size.height - std::max(check.insets.bottom - 24, 8.0);
    const std::optional<MainMapFit::LoupeArea> loupe = loupeArea ? loupeArea() : std::nullopt;
    for (const Coordinate& c : check.coordinates) {
        double x = 0, y = 0;
        m_map.camera().viewPointOf(MapProjection::point(c), x, y);
        // Pins covered by the loupe, or within 4 points of it, count as not fitting.
        const bool underLoupe = loupe && x >= loupe->loupe.x - 4 && x <= loupe->loupe.maxX() + 4
            && y >= loupe->loupe.y - 4 && y <= loupe->loupe.maxY() + 4;
        if (x < left || x > right || y < top || y > bottom || underLoupe) {
            refit(check);
            return;
        }
    }
}

// Tells a leg's real end from a stop elsewhere. The centre may be off by a quarter of the view's
// width on either axis, and the horizontal distance is taken the short way around the world.
bool MapPinCoordinator::settledAt(Coordinate point) const
{
    const MapPoint p = MapProjection::point(point);
    const MapPoint c = m_map.camera().center();
    const double tolerance = 0.25 * m_map.camera().visibleRect().width;
    return std::fabs(MapProjection::shortestDX(c.x, p.x)) <= tolerance && std::fabs(p.y - c.y) <= tolerance;
}

void MapPinCoordinator::regionWillChange()
{
    if (mapStartedMoving)
        mapStartedMoving();
    // Only the timer goes; pendingFitCheck stays, so the check is booked again when this movement
    // has ended.
    cancelFitCheck();
}

void MapPinCoordinator::regionDidChange(bool animated)
{
    if (regionChanged)
        regionChanged();
    // Must run before the phases are read, as it may start the second leg or end the trip.
    continueTrips(animated);
    const bool travelling = ballisticPhase != Phase::idle || hopPhase != Phase::idle;
    if (suspendLoupeSnapshots)
        suspendLoupeSnapshots(travelling);
    if (travelling)
        return;
    afterTravel();
    if (mainMapZoomSettled)
        mainMapZoomSettled(hasSetInitialZoom);
}

// Runs once the map rests with no trip under way. Keeping the region only here means that a new
// map does not open at a hop's or climb's halfway point.
void MapPinCoordinator::afterTravel()
{
    if (pendingFitCheck) {
        m_fitCheckWork = clock().after(fitCheckMs, [this] {
            m_fitCheckWork.reset();
            checkFit();
        });
    }
    MapSessionMemory::region() = MapRegion::of(m_map.camera());
    MapSessionMemory::userAdjustedZoom() = hasSetInitialZoom;
}

// Takes a trip at most one step further each time the map settles. If the camera stopped somewhere
// else the phase stays as it is, until a later settling matches or the watchdog ends the trip.
void MapPinCoordinator::continueTrips(bool animated)
{
    const double altitude = m_map.camera().altitude();
    if (ballisticPhase == Phase::leg1 && ballisticMidpoint && ballisticDestination) {
        // Both place and altitude must match, since a stop over the midpoint at another height is
        // not the top of the climb.
        if (settledAt(*ballisticMidpoint) && within(altitude, ballisticHighAltitude, 0.25)) {
            ballisticPhase = Phase::leg2;
            m_map.setCamera(*ballisticDestination, ballisticReturnAltitude, true);
        }
    } else if (ballisticPhase == Phase::leg2 && ballisticDestination) {
        if (settledAt(*ballisticDestination) && within(altitude, ballisticReturnAltitude, 0.25))
            endBallistic();
    }
    if (hopPhase != Phase::idle) {
        Log::diagnostic(QStringLiteral("VT-HOP-DIAG settle: phase=%1 animated=%2 alt=%3 lat=%4")
                            .arg(hopPhase == Phase::leg1 ? QStringLiteral("leg1") : QStringLiteral("leg2"))
                            .arg(animated ? 1 : 0)
                            .arg(altitude, 0, 'f', 0)
                            .arg(m_map.camera().centerCoordinate().latitude, 0, 'f', 1));
        if (hopPhase == Phase::leg1 && hopLeadTarget && hopDestination && hopOutPoint) {
            if (settledAt(*hopLeadTarget)) {
                hopPhase = Phase::leg2;
                // Jumps over the gap without animation. The animated set that follows cancels the
                // jump's pending report, so the jump is not taken for the end of the second leg.
                m_map.setCenter(*hopOutPoint, false);
                m_map.setCenter(*hopDestination, true);
            }
        } else if (hopPhase == Phase::leg2 && hopDestination) {
            if (settledAt(*hopDestination)) {
                hopPhase = Phase::idle;
                hopDestination.reset();
                hopOutPoint.reset();
                hopLeadTarget.reset();
                m_hopWatchdog.reset();
            }
        }
    }
}

} // namespace vt
