#include "FakeMapClock.h"

#include "map/LoupeLevels.h"
#include "map/LoupeZoom.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

const Coordinate zurich { 47.37, 8.54 };
const Coordinate tokyo { 35.68, 139.69 };

// The loupe's levels over a host of the test's own: pictures are made only
// when the test finishes them.
struct Rig {
    test::TempFolder folder;
    UserDefaults d { folder.file(QStringLiteral("settings.json")) };
    std::shared_ptr<test::FakeMapClock> clock = std::make_shared<test::FakeMapClock>();
    struct Render {
        LoupeLevels::Job job;
        LoupeLevels::Rendered done;
    };
    QList<Render> renders;
    QList<std::pair<LoupeLevel, QImage>> shown;
    bool hasLoupe = true;
    bool outerImage = false;
    bool innerImage = false;
    bool innerHidden = false;
    std::optional<double> across170 = 1000.0;
    std::optional<Coordinate> centre = zurich;
    QList<std::tuple<int, int, int>> panel;
    QStringList log;
    std::unique_ptr<LoupeLevels> levels;

    Rig()
    {
        Log::setDiagnosticSink([this](const QString& line) { log << line; });
        LoupeLevels::Host host;
        host.hasLoupe = [this] { return hasLoupe; };
        host.pictureSize = [](LoupeLevel level) {
            return level == LoupeLevel::outer ? MapSize { 170, 170 } : MapSize { 76, 76 };
        };
        host.hasImage
            = [this](LoupeLevel level) { return level == LoupeLevel::outer ? outerImage : innerImage; };
        host.showPicture = [this](LoupeLevel level, const QImage& image) {
            shown.append({ level, image });
            (level == LoupeLevel::outer ? outerImage : innerImage) = true;
        };
        host.render = [this](const LoupeLevels::Job& job, LoupeLevels::Rendered done) {
            renders.append({ job, std::move(done) });
        };
        host.liveResize = [] { return false; };
        host.metersAcross170 = [this] { return across170; };
        host.mainCentre = [this] { return centre; };
        host.setInnerHidden = [this](bool hidden) { innerHidden = hidden; };
        host.innerHidden = [this] { return innerHidden; };
        host.syncPanel = [this](int o, int i, int f) { panel.append({ o, i, f }); };
        levels = std::make_unique<LoupeLevels>(d, clock, host);
        levels->loupeShown();
    }
    ~Rig() { Log::setDiagnosticSink({}); }

    static QImage picture() { return QImage(4, 4, QImage::Format_ARGB32_Premultiplied); }
    // Finishes the oldest picture under way.
    void finish(std::optional<QImage> image = picture())
    {
        Render r = renders.takeFirst();
        r.done(image);
    }
};

TEST(LoupeLevelsTest, StoredSpansBecomeTheLevelsWhenTheLoupeIsShown)
{
    struct Case {
        double outer, inner;
        int outerIndex, innerIndex;
    };
    const Case cases[] = {
        { 0, 0, 31, 33 }, // nothing stored: 1,000 km and two steps above
        { 1, 0, 0, 2 },
        { 10000000, 0, 34, 35 }, // the outer never takes the last step
        { 1000, 500, 13, 14 }, // an inner below the outer goes just above it
        { 1000, 2000000, 13, 33 },
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.d.set(QStringLiteral("VT.map.loupeSpanMeters"), c.outer);
        rig.d.set(QStringLiteral("VT.map.loupeInnerSpanMeters"), c.inner);
        rig.levels->loupeShown();
        EXPECT_EQ(rig.levels->loupeSpanIndex, c.outerIndex) << c.outer;
        EXPECT_EQ(rig.levels->loupeInnerSpanIndex, c.innerIndex) << c.inner;
    }
}

TEST(LoupeLevelsTest, OnePictureAtATimeTheOuterFirstAndOnlyTheNewestOfALevel)
{
    Rig rig;
    rig.levels->loupeFollowMainMap();
    ASSERT_EQ(rig.renders.size(), 1);
    EXPECT_EQ(rig.renders.first().job.request.level, LoupeLevel::outer);
    EXPECT_EQ(rig.renders.first().job.request.meters, 1000000);
    EXPECT_EQ(rig.renders.first().job.size, (MapSize { 170, 170 }));
    // Two more outer requests while one is under way: only the second is made.
    rig.levels->requestLoupeSnapshot(tokyo, LoupeLevel::outer);
    rig.levels->requestLoupeSnapshot(zurich, LoupeLevel::outer);
    // The first result is stale by now and is dropped.
    rig.finish();
    EXPECT_TRUE(rig.shown.isEmpty());
    rig.clock->advance(0);
    ASSERT_EQ(rig.renders.size(), 1);
    EXPECT_EQ(rig.renders.first().job.request.level, LoupeLevel::outer);
    EXPECT_EQ(rig.renders.first().job.request.center, zurich);
    rig.finish();
    ASSERT_EQ(rig.shown.size(), 1);
    rig.clock->advance(0);
    ASSERT_EQ(rig.renders.size(), 1);
    EXPECT_EQ(rig.renders.first().job.request.level, LoupeLevel::inner);
    EXPECT_EQ(rig.renders.first().job.request.meters, 2000000);
    rig.finish();
    rig.clock->advance(0);
    EXPECT_EQ(rig.shown.size(), 2);
    EXPECT_TRUE(rig.renders.isEmpty());
    // The same picture again is not made.
    rig.levels->requestBothLoupeSnapshots(zurich);
    rig.clock->advance(0);
    EXPECT_TRUE(rig.renders.isEmpty());
    EXPECT_FALSE(rig.levels->loupeSnapshotInFlight);
}

TEST(LoupeLevelsTest, APictureThatNeverArrivesFreesThePipelineAfterTheTimeLimit)
{
    Rig rig;
    rig.levels->loupeFollowMainMap();
    ASSERT_EQ(rig.renders.size(), 1);
    rig.clock->advance(LoupeLevels::snapshotTimeLimitMs - 1);
    EXPECT_TRUE(rig.levels->loupeSnapshotInFlight);
    rig.clock->advance(1);
    EXPECT_TRUE(rig.log.last().startsWith(QStringLiteral("VT-LOUPE-REGION timeout level=outer")));
    // The inner picture goes on.
    ASSERT_EQ(rig.renders.size(), 2);
    EXPECT_EQ(rig.renders.last().job.request.level, LoupeLevel::inner);
    // The late outer picture is dropped and does not free the inner one's turn.
    rig.finish();
    EXPECT_TRUE(rig.shown.isEmpty());
    EXPECT_TRUE(rig.levels->loupeSnapshotInFlight);
    rig.finish();
    ASSERT_EQ(rig.shown.size(), 1);
    EXPECT_EQ(rig.shown.first().first, LoupeLevel::inner);
    // A new outer request is made again.
    rig.levels->requestLoupeSnapshot(zurich, LoupeLevel::outer);
    rig.clock->advance(0);
    EXPECT_EQ(rig.renders.size(), 1);
}

TEST(LoupeLevelsTest, AFailedPictureLeavesTheOldOneAndTheNextRequestGoesOn)
{
    Rig rig;
    rig.levels->loupeFollowMainMap();
    rig.finish(std::nullopt);
    EXPECT_TRUE(rig.shown.isEmpty());
    EXPECT_FALSE(rig.levels->outerShows);
    rig.clock->advance(0);
    ASSERT_EQ(rig.renders.size(), 1);
    EXPECT_EQ(rig.renders.first().job.request.level, LoupeLevel::inner);
}

TEST(LoupeLevelsTest, ARegionThatCannotBeDrawnIsLoggedAndSkipped)
{
    Rig rig;
    rig.levels->loupeSpanIndex = 35;
    rig.levels->loupeFollow.centre = { 89.9, 0 };
    rig.levels->requestLoupeSnapshot({ 89.9, 0 }, LoupeLevel::outer);
    EXPECT_TRUE(rig.renders.isEmpty());
    ASSERT_FALSE(rig.log.isEmpty());
    EXPECT_TRUE(rig.log.last().startsWith(QStringLiteral("VT-LOUPE-REGION skip (invalid span ")))
        << rig.log.last().toStdString();
    EXPECT_TRUE(
        rig.log.last().endsWith(QStringLiteral(" level=outer latM=4000000.0 lonM=389620.0 w=170.0 h=170.0")))
        << rig.log.last().toStdString();
    EXPECT_FALSE(rig.levels->loupeSnapshotInFlight);
}

TEST(LoupeLevelsTest, OneLevelFilesNoInnerRequestAndTwoLevelsAskForItAtOnce)
{
    Rig rig;
    rig.d.set(QStringLiteral("VT.map.loupeLevels"), 1);
    rig.levels->applyLoupeLevels();
    EXPECT_TRUE(rig.innerHidden);
    rig.levels->loupeFollowMainMap();
    rig.finish();
    rig.clock->advance(0);
    EXPECT_TRUE(rig.renders.isEmpty());
    EXPECT_FALSE(rig.levels->pendingInnerRequest);
    rig.d.set(QStringLiteral("VT.map.loupeLevels"), 2);
    rig.levels->applyLoupeLevels();
    EXPECT_FALSE(rig.innerHidden);
    ASSERT_EQ(rig.renders.size(), 1);
    EXPECT_EQ(rig.renders.first().job.request.level, LoupeLevel::inner);
}

TEST(LoupeLevelsTest, ZoomingTheMainMapOutPushesTheLevelsOutButNeverBackIn)
{
    Rig rig;
    rig.levels->loupeFollowMainMap();
    rig.across170 = 5000000; // wider than every step
    rig.levels->mainMapZoomSettled(false);
    EXPECT_EQ(rig.levels->loupeSpanIndex, 31);
    rig.levels->mainMapZoomSettled(true);
    EXPECT_EQ(rig.levels->loupeSpanIndex, 35);
    EXPECT_EQ(rig.levels->loupeInnerSpanIndex, 35);
    EXPECT_EQ(rig.d.doubleValue(QStringLiteral("VT.map.loupeSpanMeters")), 4000000);
    EXPECT_EQ(rig.d.doubleValue(QStringLiteral("VT.map.loupeInnerSpanMeters")), 4000000);
    EXPECT_EQ(rig.panel.last(), std::make_tuple(35, 35, 35));
    rig.across170 = 100;
    rig.levels->mainMapZoomSettled(true);
    EXPECT_EQ(rig.levels->loupeSpanIndex, 35);
    EXPECT_EQ(rig.panel.last(), std::make_tuple(35, 35, 7));
}

TEST(LoupeLevelsTest, StylesFollowTheMainMapUnlessALevelHasItsOwn)
{
    Rig rig;
    rig.levels->applyLoupeStyle(MapStyle::standardDark); // the first style always counts
    EXPECT_TRUE(rig.renders.isEmpty()); // no centre yet
    rig.levels->loupeFollowMainMap();
    EXPECT_EQ(rig.renders.first().job.request.style, MapStyle::standardDark);
    rig.finish();
    rig.clock->advance(0);
    rig.finish();
    rig.clock->advance(0);
    rig.levels->applyLoupeStyle(MapStyle::standardDark);
    EXPECT_TRUE(rig.renders.isEmpty());
    rig.d.set(QStringLiteral("VT.map.loupeInnerStyle"), QStringLiteral("satellite"));
    rig.d.set(QStringLiteral("VT.map.loupeStyle"), QStringLiteral("no such style"));
    rig.levels->applyLoupeStyle(MapStyle::hybrid);
    ASSERT_EQ(rig.renders.size(), 1);
    EXPECT_EQ(rig.renders.first().job.request.style, MapStyle::hybrid);
    rig.finish();
    rig.clock->advance(0);
    EXPECT_TRUE(rig.renders.isEmpty()); // the inner level keeps its own style
    EXPECT_EQ(rig.levels->styleFor(LoupeLevel::inner), MapStyle::satellite);
}

TEST(LoupeLevelsTest, ResultsArrivingAfterTheLoupeWentAreDropped)
{
    Rig rig;
    rig.levels->loupeFollowMainMap();
    rig.levels->loupeRemoved();
    rig.finish();
    EXPECT_TRUE(rig.shown.isEmpty());
    EXPECT_FALSE(rig.levels->loupeFollow.centre);
    EXPECT_FALSE(rig.levels->pendingInnerRequest);
    // The pipeline ends with its owner: a late result does nothing.
    Rig other;
    other.levels->loupeFollowMainMap();
    LoupeLevels::Rendered late = other.renders.first().done;
    other.levels.reset();
    late(Rig::picture());
    EXPECT_TRUE(other.shown.isEmpty());
}

TEST(LoupeLevelsTest, PicturesWaitWhileTravellingOrPaused)
{
    Rig rig;
    rig.levels->loupeSnapshotsSuspended = true;
    rig.levels->loupeFollowMainMap();
    EXPECT_TRUE(rig.renders.isEmpty());
    rig.levels->loupeSnapshotsSuspended = false;
    rig.levels->drawingPaused = true;
    rig.levels->startPendingLoupeSnapshotIfIdle();
    EXPECT_TRUE(rig.renders.isEmpty());
    rig.levels->drawingPaused = false;
    rig.levels->startPendingLoupeSnapshotIfIdle();
    ASSERT_EQ(rig.renders.size(), 1);
    // The dots of the pins inside the picture go with it.
    EXPECT_TRUE(rig.renders.first().job.dots.isEmpty());
    rig.finish();
    rig.clock->advance(0);
    rig.finish();
    EXPECT_TRUE(rig.levels->loupeFollow.select({ zurich, tokyo }));
    rig.levels->requestBothLoupeSnapshots(zurich);
    ASSERT_EQ(rig.renders.size(), 1);
    ASSERT_EQ(rig.renders.first().job.dots.size(), 1);
    EXPECT_NEAR(rig.renders.first().job.dots.first().x, 85, 1e-9);
    EXPECT_NEAR(rig.renders.first().job.dots.first().y, 85, 1e-9);
}

} // namespace
} // namespace vt
