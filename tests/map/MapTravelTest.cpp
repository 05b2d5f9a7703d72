/*
 * Drives a map coordinator and its motion through whole journeys on a hand-turned clock, then
 * checks where the camera ends, which phase a trip is in and which branch was logged. Rig joins
 * the two: show() hands over pins and applies them, the motion reports region changes back to the
 * coordinator, and run() moves time on so that deferrals, animations and fit checks come due. The
 * session memory and the diagnostic sink are shared by the whole process, so a Rig sets both up
 * afresh when it is built, and two Rigs must not be alive at once.
 */
#include "FakeMapClock.h"

#include "map/MainMapFit.h"
#include "map/MapMotion.h"
#include "map/MapPinCoordinator.h"
#include "map/MapSessionMemory.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vt {
namespace {

using Phase = MapPinCoordinator::Phase;
using MapProjection::worldWidth;

// Each call makes a new id, even for the same place, so a test that needs an unchanged pin has to
// copy it instead of calling this again.
PhotoPin pin(double latitude, double longitude, const QString& name = QStringLiteral("a.jpg"))
{
    PhotoPin p;
    p.id = QUuid::createUuid();
    p.name = name;
    p.latitude = latitude;
    p.longitude = longitude;
    return p;
}

const Coordinate zurich { 47.37, 8.54 };
const Coordinate tokyo { 35.68, 139.69 };
const Coordinate basel { 47.56, 7.59 };

// A map with its coordinator on a clock of the test's own.
struct Rig {
    // The order of these three members matters: motion is built on clock and co on motion, and
    // they are destroyed the other way round.
    std::shared_ptr<test::FakeMapClock> clock = std::make_shared<test::FakeMapClock>();
    MapMotion motion { clock };
    MapPinCoordinator co { motion };
    QStringList log;
    bool arrowDown = false;

    Rig()
    {
        // Static state outlives a test. Without this reset a region left by an earlier Rig could
        // decide where mapCreated() puts the map, as the last test of this file does on purpose.
        MapSessionMemory::region().reset();
        MapSessionMemory::userAdjustedZoom() = false;
        // The sink holds this Rig's address, so a Rig must stay where it was built and has to
        // unhook the sink before log goes away.
        Log::setDiagnosticSink([this](const QString& line) { log << line; });
        motion.setViewSize({ 800, 600 });
        // The coordinator learns that a move began or settled only through these two callbacks;
        // trips advance from leg to leg and fit checks get scheduled on the strength of them.
        motion.regionWillChange = [this] { co.regionWillChange(); };
        motion.regionDidChange = [this](bool animated) { co.regionDidChange(animated); };
        co.thumbnailBelow = [] { return false; };
        // Read through the Rig at the time of the call, so a test can press and release the arrow
        // between two runs of the clock.
        co.arrowKeyDown = [this] { return arrowDown; };
        co.mapCreated();
        clock->advance(10);
    }
    // Runs before the members are destroyed, so nothing logged while they go down can reach a dead
    // list.
    ~Rig() { Log::setDiagnosticSink({}); }

    void show(const QList<PhotoPin>& pins)
    {
        // applyState() takes no pins of its own: it works from the latest… fields, so these, and
        // any travel style a test wants, must be set before it is called.
        co.latestPins = pins;
        co.applyState();
    }
    void run(qint64 ms) { clock->advance(ms); }
    // Metres between the map's centre and a place.
    double offBy(Coordinate c) const
    {
        const MapPoint p = MapProjection::point(c);
        const MapPoint m = motion.camera().center();
        // The x distance is taken the shorter way around the world, so a place just across the 180
        // degree meridian counts as near. The scale is that of the place's own latitude, which
        // makes the result exact enough close by but only rough over long distances; the tests ask
        // for under 1 m or over 1000 km.
        return std::hypot(MapProjection::shortestDX(m.x, p.x), p.y - m.y)
            * MapProjection::metersPerMapPoint(c.latitude);
    }
    QString lastBranch() const
    {
        // Searches from the newest line back and returns all that follows "branch=" (7 characters)
        // up to the end of the line, so the tests rely on the branch being the last thing in it.
        // Gives an empty string when no line names a branch.
        for (auto it = log.crbegin(); it != log.crend(); ++it) {
            const qsizetype at = it->indexOf(QStringLiteral("branch="));
            if (at >= 0)
                return it->mid(at + 7);
        }
        return {};
    }
};

TEST(MapTravelTest, TheFirstPinSetsAKilometreScaleRegionAtOnce)
{
    Rig rig;
    rig.show({ pin(zurich.latitude, zurich.longitude) });
    EXPECT_LT(rig.offBy(zurich), 1);
    EXPECT_FALSE(rig.motion.isAnimating());
    EXPECT_TRUE(rig.co.hasSetInitialZoom);
    EXPECT_EQ(rig.lastBranch(), QStringLiteral("first-pin-establish"));
    // 2000 m from top to bottom of the 600-point view.
    const double metres
        = 600 * rig.motion.camera().scale() * MapProjection::metersPerMapPoint(zurich.latitude);
    EXPECT_NEAR(metres, 2000, 1);
}

// A cut happens within show(); the other three styles are queued first and log a second branch
// when they start. A new Rig for each style keeps the session memory of one case out of the next.
TEST(MapTravelTest, EveryStyleEndsAtTheFocusedPin)
{
    struct Case {
        MapTravelStyle style;
        const char* branch; // of the deferred or immediate move
        bool immediate;
    };
    const Case cases[] = {
        { MapTravelStyle::cut, "manual-far-cut", true },
        { MapTravelStyle::fly, "manual-far-fly", false },
        { MapTravelStyle::hop, "manual-far-hop", false },
        { MapTravelStyle::ballistic, "manual-far-ballistic", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(MapKinds::rawValue(c.style).toStdString());
        Rig rig;
        rig.co.latestManualTravelStyle = c.style;
        rig.show({ pin(zurich.latitude, zurich.longitude) });
        rig.run(100);
        // Both are read once the first pin has settled. Scale is compared for the flat styles and
        // altitude for the ballistic one, at the end of the trip.
        const double scale = rig.motion.camera().scale();
        const double altitude = rig.motion.camera().altitude();
        rig.show({ pin(tokyo.latitude, tokyo.longitude) });
        if (c.immediate) {
            EXPECT_EQ(rig.lastBranch(), QString::fromLatin1(c.branch));
            EXPECT_LT(rig.offBy(tokyo), 1);
        } else {
            EXPECT_EQ(rig.lastBranch(), QStringLiteral("manual-queued-") + MapKinds::rawValue(c.style));
            // 200 ms is still short of the 250 ms deferral and the next 60 ms take it to 260, just
            // past it, so the two checks enclose the moment the move fires.
            rig.run(200);
            EXPECT_GT(rig.offBy(tokyo), 1000000) << "moved before the 250 ms deferral";
            rig.run(60);
            EXPECT_EQ(rig.lastBranch(), QString::fromLatin1(c.branch));
        }
        rig.run(10000);
        EXPECT_LT(rig.offBy(tokyo), 1);
        EXPECT_EQ(rig.co.hopPhase, Phase::idle);
        EXPECT_EQ(rig.co.ballisticPhase, Phase::idle);
        EXPECT_FALSE(rig.motion.isAnimating());
        // The zoom is kept; a ballistic flight comes back down to its altitude.
        if (c.style == MapTravelStyle::ballistic) {
            EXPECT_NEAR(rig.motion.camera().altitude() / altitude, 1.0, 0.01);
        } else {
            EXPECT_NEAR(rig.motion.camera().scale() / scale, 1.0, 0.01);
        }
        // The map settled outside a trip: the session remembers where it is.
        ASSERT_TRUE(MapSessionMemory::region());
        EXPECT_NEAR(MapSessionMemory::region()->center.longitude, tokyo.longitude, 1e-6);
    }
}

// From -179.9 to 170 is 10.1 degrees going west over the meridian but 349.9 going east. A plain
// difference of longitudes would choose the long way and put both hop points on the wrong side.
TEST(MapTravelTest, AHopGoesOutAndComesInTheShorterWayAround)
{
    Rig rig;
    rig.co.latestManualTravelStyle = MapTravelStyle::hop;
    const Coordinate start { 10, -179.9 };
    const Coordinate west { 10, 170 };
    rig.show({ pin(start.latitude, start.longitude) });
    rig.show({ pin(west.latitude, west.longitude) });
    rig.run(260);
    ASSERT_EQ(rig.co.hopPhase, Phase::leg1);
    ASSERT_TRUE(rig.co.hopLeadTarget && rig.co.hopOutPoint);
    // The destination is just across the meridian to the west: the hop leads
    // west from the centre and comes in from the east of the destination.
    EXPECT_LT(rig.co.hopLeadTarget->longitude, start.longitude);
    EXPECT_GT(rig.co.hopLeadTarget->longitude, -180);
    EXPECT_GT(rig.co.hopOutPoint->longitude, west.longitude);
    EXPECT_LT(rig.co.hopOutPoint->longitude, west.longitude + 1);
    // The deferral fired at 250 ms, so each further 600 ms is enough for one leg: leg2 is reached
    // by 860 ms and the trip is over by 1460 ms.
    rig.run(600);
    EXPECT_EQ(rig.co.hopPhase, Phase::leg2);
    rig.run(600);
    EXPECT_EQ(rig.co.hopPhase, Phase::idle);
    EXPECT_LT(rig.offBy(west), 1);
    EXPECT_TRUE(rig.log.filter(QStringLiteral("VT-HOP-DIAG settle: phase=leg1")).size() >= 1);
}

TEST(MapTravelTest, AHopCutShortByTheUserEndsAfterItsWatchdog)
{
    Rig rig;
    rig.co.latestManualTravelStyle = MapTravelStyle::hop;
    rig.show({ pin(zurich.latitude, zurich.longitude) });
    rig.run(100);
    rig.show({ pin(tokyo.latitude, tokyo.longitude) });
    // The hop fires at 250 ms, which leaves it 50 ms into its first leg when the drag begins.
    rig.run(300);
    ASSERT_EQ(rig.co.hopPhase, Phase::leg1);
    // The user drags the map away mid-hop: the leg never settles.
    rig.motion.panBy(300, 0);
    rig.motion.endGesture();
    rig.run(100);
    rig.motion.panBy(-50, 40);
    rig.motion.endGesture();
    rig.run(1000);
    // 1150 ms after the hop began, well past the time an undisturbed leg takes, the phase still
    // stands at leg1: settling somewhere other than the leg's target does not count as its end.
    EXPECT_EQ(rig.co.hopPhase, Phase::leg1);
    // Taken while the hop is still open, to show below that the remembered region changes only
    // when the trip has been given up.
    const std::optional<MapRegion> during = MapSessionMemory::region();
    // Brings the hop to 4150 ms after its start, by which time the watchdog has cleared both the
    // phase and the destination.
    rig.run(3000);
    EXPECT_EQ(rig.co.hopPhase, Phase::idle);
    EXPECT_FALSE(rig.co.hopDestination);
    // Travel is over: the session's place follows the map again.
    ASSERT_TRUE(MapSessionMemory::region());
    EXPECT_NE(MapSessionMemory::region(), during);
    EXPECT_EQ(*MapSessionMemory::region(), MapRegion::of(rig.motion.camera()));
    // And a later fit is checked as usual.
    rig.show({ pin(zurich.latitude, zurich.longitude), pin(basel.latitude, basel.longitude) });
    rig.run(600);
    EXPECT_TRUE(rig.co.fitCheckScheduled());
}

// The distance decides before the style does: a target already in view gets a short pan with no
// deferral, even with ballistic chosen.
TEST(MapTravelTest, AManualMoveInsideTheViewPansAtOnceWhateverTheStyle)
{
    Rig rig;
    rig.co.latestManualTravelStyle = MapTravelStyle::ballistic;
    rig.show({ pin(zurich.latitude, zurich.longitude) });
    // 500 m east: inside the 2.7 km wide view.
    rig.show({ pin(zurich.latitude, zurich.longitude + 0.0066) });
    EXPECT_EQ(rig.lastBranch(), QStringLiteral("manual-near-pan"));
    EXPECT_TRUE(rig.motion.isAnimating());
    rig.run(600);
    EXPECT_LT(rig.offBy({ zurich.latitude, zurich.longitude + 0.0066 }), 1);
}

TEST(MapTravelTest, AViewAcrossTheMeridianSeesAPinJustEastOfIt)
{
    Rig rig;
    rig.co.latestManualTravelStyle = MapTravelStyle::fly;
    rig.show({ pin(0, 179.995) });
    const MapRect v = rig.motion.camera().visibleRect();
    ASSERT_GT(v.maxX(), worldWidth);
    rig.show({ pin(0, -179.999) });
    EXPECT_EQ(rig.lastBranch(), QStringLiteral("manual-near-pan"));
}

TEST(MapTravelTest, OnlyTheLastOfQuickSelectionsIsTravelledToAndNotWhileAnArrowIsDown)
{
    Rig rig;
    rig.co.latestManualTravelStyle = MapTravelStyle::fly;
    rig.show({ pin(zurich.latitude, zurich.longitude) });
    // This move is still waiting when the next selection comes 100 ms later, and is replaced by
    // it. The single "deferred-fire" line at the end proves that it never fired.
    rig.show({ pin(tokyo.latitude, tokyo.longitude) });
    rig.run(100);
    const Coordinate paris { 48.85, 2.35 };
    rig.arrowDown = true;
    rig.show({ pin(paris.latitude, paris.longitude) });
    // Far longer than the deferral: a held arrow keeps the move pending instead of dropping it,
    // and it goes off once the key is up.
    rig.run(2000);
    EXPECT_LT(rig.offBy(zurich), 1) << "moved while the arrow was held";
    EXPECT_TRUE(rig.co.hasPendingManualMove());
    rig.arrowDown = false;
    rig.run(260);
    rig.run(1000);
    EXPECT_LT(rig.offBy(paris), 1);
    EXPECT_EQ(rig.log.filter(QStringLiteral("deferred-fire")).size(), 1);
}

TEST(MapTravelTest, AManualMoveDuringABallisticFlightWaitsForItsEnd)
{
    Rig rig;
    rig.co.latestManualTravelStyle = MapTravelStyle::ballistic;
    rig.show({ pin(zurich.latitude, zurich.longitude) });
    rig.show({ pin(tokyo.latitude, tokyo.longitude) });
    rig.run(260);
    ASSERT_EQ(rig.co.ballisticPhase, Phase::leg1);
    const Coordinate paris { 48.85, 2.35 };
    rig.show({ pin(paris.latitude, paris.longitude) });
    EXPECT_EQ(rig.lastBranch(), QStringLiteral("manual-queued-ballistic"));
    // The deferral of the second move runs out in mid-flight. It must not break into the flight,
    // so it is marked as waiting for the map to be idle.
    rig.run(260);
    EXPECT_TRUE(rig.co.pendingMoveAwaitingIdle);
    // The flight lands, the waiting move is armed and flies on.
    rig.run(10000);
    EXPECT_EQ(rig.co.ballisticPhase, Phase::idle);
    EXPECT_LT(rig.offBy(paris), 1);
}

// Slideshow moves are not deferred: the flight is in leg1 as soon as show() returns. A chain is a
// flight replaced by another before it lands.
TEST(MapTravelTest, ABallisticChainComesBackDownToWhereItBeganAndNeverClimbsPastTheCap)
{
    Rig rig;
    rig.co.latestSlideshowDriven = true;
    rig.co.latestSlideshowTravelStyle = MapTravelStyle::ballistic;
    rig.show({ pin(zurich.latitude, zurich.longitude) });
    const double start = rig.motion.camera().altitude();
    rig.show({ pin(-33.87, 151.21) });
    ASSERT_EQ(rig.co.ballisticPhase, Phase::leg1);
    EXPECT_LE(rig.co.ballisticHighAltitude, 40000000.0);
    EXPECT_NEAR(rig.co.ballisticReturnAltitude, start, 1);
    rig.run(300);
    // The slideshow moves on mid-flight.
    rig.show({ pin(tokyo.latitude, tokyo.longitude) });
    EXPECT_EQ(rig.co.ballisticGeneration, 2);
    // The second flight starts part of the way through the climb. Taking the altitude of that
    // moment as its return altitude would leave the map higher after each step of a quick
    // slideshow, so the one from before the first flight is carried over.
    EXPECT_NEAR(rig.co.ballisticReturnAltitude, start, 1);
    EXPECT_GE(rig.co.ballisticHighAltitude, start);
    rig.run(10000);
    EXPECT_LT(rig.offBy(tokyo), 1);
    EXPECT_NEAR(rig.motion.camera().altitude() / start, 1.0, 0.01);

    // A flight from the far north to the far south of the other side climbs to the cap.
    rig.show({ pin(80, 0) });
    rig.run(10000);
    rig.show({ pin(-80, 179) });
    EXPECT_EQ(rig.co.ballisticPhase, Phase::leg1);
    EXPECT_DOUBLE_EQ(rig.co.ballisticHighAltitude, 40000000.0);
}

TEST(MapTravelTest, ABallisticFlightThatNeverSettlesEndsAfterFourSeconds)
{
    Rig rig;
    rig.co.latestSlideshowDriven = true;
    rig.co.latestSlideshowTravelStyle = MapTravelStyle::ballistic;
    rig.show({ pin(zurich.latitude, zurich.longitude) });
    rig.show({ pin(tokyo.latitude, tokyo.longitude) });
    rig.run(200);
    rig.motion.panBy(200, 200);
    rig.motion.endGesture();
    // The flight began at once, so this makes 3900 ms, just before the four second limit, and the
    // next 200 ms make 4100, just after it.
    rig.run(3700);
    EXPECT_EQ(rig.co.ballisticPhase, Phase::leg1);
    rig.run(200);
    EXPECT_EQ(rig.co.ballisticPhase, Phase::idle);
}

TEST(MapTravelTest, SeveralPinsAreFittedAndCheckedOnceTheMapSettles)
{
    Rig rig;
    rig.co.latestManualTravelStyle = MapTravelStyle::hop;
    rig.show({ pin(zurich.latitude, zurich.longitude) });
    rig.show({ pin(tokyo.latitude, tokyo.longitude) });
    rig.run(260);
    ASSERT_EQ(rig.co.hopPhase, Phase::leg1);
    // Two pins stop the hop and fit both.
    rig.show({ pin(zurich.latitude, zurich.longitude), pin(basel.latitude, basel.longitude) });
    EXPECT_EQ(rig.co.hopPhase, Phase::idle);
    ASSERT_TRUE(rig.co.pendingFitCheck);
    // The fit and its check are set up within show(), but the check is scheduled only when the map
    // has settled, some 600 ms later, and runs within the following 400 ms.
    EXPECT_EQ(rig.co.pendingFitCheck->attempt, 1);
    rig.run(600);
    EXPECT_TRUE(rig.co.fitCheckScheduled());
    const MapCamera::Target fitted = rig.motion.camera().target();
    rig.run(400);
    // Both pins are well placed: the check is used up and nothing moves.
    EXPECT_FALSE(rig.co.pendingFitCheck);
    EXPECT_EQ(rig.motion.camera().target(), fitted);

    // An unchanged pin set moves nothing, whatever else changed.
    QList<PhotoPin> same = rig.co.latestPins;
    same[0].name = QStringLiteral("renamed.jpg");
    same[1].gpsFlagged = true;
    rig.show(same);
    EXPECT_FALSE(rig.motion.isAnimating());
    EXPECT_EQ(rig.co.annotations().at(0).title, QStringLiteral("renamed.jpg"));
    EXPECT_EQ(rig.co.annotations().at(1).subtitle, QStringLiteral("GPS fix flagged invalid"));
}

// Each failed check fits again with a rectangle twice as wide: for a first width w the attempts
// use w, 2w and 4w. The third failure gives up on the pins and shows the widest view, which is not
// checked, so the retries come to an end.
TEST(MapTravelTest, AFitThatFailsItsCheckThreeTimesEndsInTheWholeWorld)
{
    Rig rig;
    rig.show({ pin(zurich.latitude, zurich.longitude), pin(basel.latitude, basel.longitude) });
    double width = rig.co.pendingFitCheck->rect.width;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        rig.run(600);
        ASSERT_TRUE(rig.co.pendingFitCheck);
        EXPECT_EQ(rig.co.pendingFitCheck->attempt, attempt);
        EXPECT_NEAR(rig.co.pendingFitCheck->rect.width, width, 1e-6);
        // The user drags the pins out of view before the check runs.
        rig.motion.panBy(2000, 0);
        rig.motion.endGesture();
        rig.run(400);
        width *= 2;
    }
    EXPECT_FALSE(rig.co.pendingFitCheck);
    rig.run(600);
    const MapRect widest = MainMapFit::widestRect({}, { 800, 600 });
    EXPECT_NEAR(rig.motion.camera().visibleRect().width / widest.width, 1.0, 1e-6);
    // No check follows the whole-world view.
    rig.run(1000);
    EXPECT_FALSE(rig.co.fitCheckScheduled());
    EXPECT_FALSE(rig.co.pendingFitCheck);
}

TEST(MapTravelTest, PinsThatCannotAllFitGetTheWholeWorldAroundTheBusiestHalf)
{
    Rig rig;
    rig.show({ pin(0, 10), pin(0, 175) });
    EXPECT_FALSE(rig.co.pendingFitCheck);
    rig.run(600);
    const Coordinate centre = rig.motion.camera().centerCoordinate();
    // Half the width of the widest view in degrees: its share of the world's 360 degrees, times
    // 180. A view a third of the world wide would give 60. A longitude is in view when it is no
    // further than this from the centre.
    const double half = MainMapFit::widestRect({}, { 800, 600 }).width / worldWidth * 180.0;
    EXPECT_LE(std::fabs(centre.longitude - 10), half);
    EXPECT_LE(std::fabs(centre.longitude - 175), half);
    EXPECT_FALSE(rig.co.fitCheckScheduled());
}

TEST(MapTravelTest, ANewMapStartsWhereTheLastOneSettled)
{
    MapRegion left;
    {
        Rig first;
        first.show({ pin(tokyo.latitude, tokyo.longitude) });
        first.run(100);
        ASSERT_TRUE(MapSessionMemory::region());
        // Copied out while the first map is still there, then put back by hand so that the second
        // one starts from a known state.
        left = *MapSessionMemory::region();
    }
    auto clock = std::make_shared<test::FakeMapClock>();
    MapMotion motion(clock);
    motion.setViewSize({ 800, 600 });
    MapPinCoordinator co(motion);
    // Must come before mapCreated(), which places the camera from this memory. No pin is shown
    // here, so the position can have no other source.
    MapSessionMemory::region() = left;
    MapSessionMemory::userAdjustedZoom() = true;
    co.mapCreated();
    EXPECT_NEAR(motion.camera().centerCoordinate().longitude, tokyo.longitude, 1e-6);
    EXPECT_TRUE(co.hasSetInitialZoom);
    // This map has no Rig to tidy up for it, so the shared memory is cleared here.
    MapSessionMemory::region().reset();
    MapSessionMemory::userAdjustedZoom() = false;
}

} // namespace
} // namespace vt
