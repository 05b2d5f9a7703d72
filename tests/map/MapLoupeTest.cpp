/*
 * Checks the loupe, its zoom panel and the scale bar in a real exposed window by their geometry,
 * pictures and stored settings. The fixture clears the settings, switches the loupe on, builds the
 * view on a fake clock and then aims the camera. Tests advance that clock by hand, while pictures
 * are waited for by polling. The settings store is shared between the tests, so keys are cleared
 * both before and after a test.
 */
#include "FakeMapClock.h"

#include "capture/UnitsPrefs.h"
#include "map/LoupeZoom.h"
#include "map/MapMotion.h"
#include "map/MapPinCoordinator.h"
#include "map/MapPrefs.h"
#include "map/ui/LoupeHandles.h"
#include "map/ui/LoupeSliderPanel.h"
#include "map/ui/LoupeView.h"
#include "map/ui/LoupeZoomPanel.h"
#include "map/ui/MapCanvas.h"
#include "map/ui/MapContainerView.h"
#include "map/ui/MapPinView.h"
#include "map/ui/MapScaleBarView.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace vt {
namespace {

// Settings that would otherwise carry over between tests: a span of 750000 m stored by the wheel
// test, say, would break the 1000000 m expected elsewhere.
const QStringList loupeKeys { QStringLiteral("VT.map.loupe"), QStringLiteral("VT.map.loupeZoomPanel"),
    QStringLiteral("VT.map.loupeSpanMeters"), QStringLiteral("VT.map.loupeInnerSpanMeters"),
    QStringLiteral("VT.map.loupeLevels"), QStringLiteral("VT.map.loupeStyle"),
    QStringLiteral("VT.map.loupeInnerStyle"), QStringLiteral("VT.map.loupePanelSpot"),
    QStringLiteral("VT.map.loupeSliderCollapsed"), QStringLiteral("VT.map.showsScale"),
    QStringLiteral("VT.units.distance") };

// A map view in a window of 1000 × 700 points with the loupe switched on.
class MapLoupeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const QString& key : loupeKeys + MapPrefs::loupeGeometryKeys())
            UserDefaults::shared().remove(key);
        UserDefaults::shared().set(QStringLiteral("VT.map.loupe"), true);
        view = std::make_unique<MapPinView>(clock);
        view->resize(1000, 700);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // The fake clock doesn't run by itself, so the rest time after the resize has to be passed
        // by hand.
        clock->advance(MapContainerView::liveResizeRestMs);
        view->motion().setTarget(view->motion().camera().targetForSpan({ 47, 8 }, 4, 6), false);
        apply({});
        clock->advance(10);
    }
    void TearDown() override
    {
        // The view goes before the settings do, so it can't react to their removal.
        view.reset();
        for (const QString& key : loupeKeys + MapPrefs::loupeGeometryKeys())
            UserDefaults::shared().remove(key);
    }
    void apply(const QList<PhotoPin>& pins)
    {
        MapPinView::Inputs inputs;
        inputs.pins = pins;
        view->update(inputs);
    }
    MapContainerView& container() { return view->container(); }
    // Lets the pictures be drawn and delivered.
    bool picturesArrive(int atLeast)
    {
        // Polls, giving the clock a turn in each round without moving its time on. The in-flight
        // check keeps a test from reading one picture while another is still on its way.
        return test::waitUntil([&] {
            clock->advance(0);
            return shownPictures() >= atLeast && !container().levels().loupeSnapshotInFlight;
        });
    }
    // Counts 0 to 2: the loupe's own picture and the inset's. With no loupe it is 0, not a null
    // access.
    int shownPictures()
    {
        LoupeView* loupe = container().loupe();
        if (!loupe)
            return 0;
        return (loupe->picture().hasImage() ? 1 : 0)
            + (loupe->innerImageView()->picture().hasImage() ? 1 : 0);
    }

    std::shared_ptr<test::FakeMapClock> clock = std::make_shared<test::FakeMapClock>();
    std::unique_ptr<MapPinView> view;
};

TEST_F(MapLoupeTest, TheLoupeShowsBothLevelsAroundTheMapsCentre)
{
    LoupeView* loupe = container().loupe();
    ASSERT_TRUE(loupe);
    EXPECT_EQ(container().canvas().size(), QSize(1000, 700));
    // 12 points in from the right and bottom edges; the inset in its top-right corner.
    EXPECT_EQ(loupe->geometry(), QRect(818, 518, 170, 170));
    EXPECT_EQ(loupe->innerImageView()->geometry(), QRect(88, 6, 76, 76));
    EXPECT_EQ(loupe->resizeGrip()->geometry(), QRect(0, 0, 14, 14));
    ASSERT_TRUE(picturesArrive(2));
    const QImage outer = loupe->picture().image();
    EXPECT_EQ(outer.size(), QSize(340, 340)); // twice its points
    EXPECT_EQ(container().levels().outerShows->meters, 1000000);
    EXPECT_EQ(container().levels().innerShows->meters, 2000000);
    const Coordinate centre = view->motion().camera().centerCoordinate();
    EXPECT_EQ(*container().levels().loupeFollow.centre, centre);
    // Europe around the Alps: land in the middle of the outer picture (most
    // of it: a name may stand there).
    int land = 0;
    // A block of 40 × 40 pixels around the centre at (170, 170). More red than blue counts as
    // land, which more than 800 of the 1600 must be.
    for (int y = 150; y < 190; ++y) {
        for (int x = 150; x < 190; ++x) {
            const QColor c = outer.pixelColor(x, y);
            land += c.red() > c.blue();
        }
    }
    EXPECT_GT(land, 40 * 40 / 2);
}

TEST_F(MapLoupeTest, PinsShowAsDotsInTheLoupePictures)
{
    ASSERT_TRUE(picturesArrive(2));
    // Kept to compare cache keys: a different key shows that another image was delivered, while
    // the dot count below shows that the pin was taken into account.
    const QImage before = container().loupe()->picture().image();
    PhotoPin pin;
    pin.id = QUuid::createUuid();
    pin.latitude = 47.37;
    pin.longitude = 8.54;
    apply({ pin });
    clock->advance(2000);
    ASSERT_TRUE(test::waitUntil([&] {
        clock->advance(0);
        return container().levels().outerShows && container().levels().outerShows->dots.size() == 1
            && !container().levels().loupeSnapshotInFlight;
    }));
    EXPECT_NE(container().loupe()->picture().image().cacheKey(), before.cacheKey());
}

TEST_F(MapLoupeTest, TheLoupeZoomPanelChangesTheLevelsAndTheirStyles)
{
    ASSERT_TRUE(picturesArrive(2));
    LoupeSliderPanel& panel = container().sliderPanel();
    ASSERT_TRUE(panel.wantsShowing && panel.host() && panel.outerRow());
    EXPECT_EQ(panel.host()->geometry(), QRect(12, 12, 360, 78));
    EXPECT_EQ(panel.outerRow()->index(), 31);
    EXPECT_EQ(panel.innerRow()->index(), 33);
    // The readout is half the outer span, which is 1000000 m at step 31.
    EXPECT_EQ(panel.outerRow()->readout(), QStringLiteral("500 km"));
    // One wheel click zooms the outer level in by a step.
    QWheelEvent wheel(QPointF(5, 5), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    // An angle delta of 120 is one notch of a common wheel. sendEvent() returns after delivery, so
    // the new step can be read at once.
    QApplication::sendEvent(panel.outerRow()->slider(), &wheel);
    EXPECT_EQ(container().levels().loupeSpanIndex, 30);
    EXPECT_EQ(UserDefaults::shared().doubleValue(QStringLiteral("VT.map.loupeSpanMeters")), 750000);
    ASSERT_TRUE(picturesArrive(2));
    EXPECT_EQ(container().levels().outerShows->meters, 750000);
    // A style of its own for the inner level.
    QComboBox* style = panel.innerRow()->stylePopup();
    // setCurrentIndex() doesn't emit activated(), which Qt keeps for a choice made by the user, so
    // the test emits it too.
    style->setCurrentIndex(3);
    Q_EMIT style->activated(3);
    EXPECT_EQ(MapPrefs::loupeInnerStyle(UserDefaults::shared()), MapStyle::satellite);
    ASSERT_TRUE(test::waitUntil([&] {
        clock->advance(0);
        return container().levels().innerShows
            && container().levels().innerShows->style == MapStyle::satellite;
    }));
    // One level: the inner row and picture go.
    panel.levelsChanged(0);
    // Index 0 stands for one level, so the inset is hidden and the inner slider disabled.
    EXPECT_TRUE(container().loupe()->innerImageView()->isHidden());
    EXPECT_FALSE(panel.innerRow()->slider()->isEnabled());
}

TEST_F(MapLoupeTest, DraggingTheStripMovesTheLoupeAndStoresItsCentre)
{
    LoupeView* loupe = container().loupe();
    QWidget* strip = loupe->dragHandle();
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(80, 7));
    // A move has no button of its own: the first button argument is NoButton, and the held left
    // button goes into the second.
    QMouseEvent move(QEvent::MouseMove, QPointF(80 - 600, 7 - 300),
        strip->mapToGlobal(QPointF(80 - 600, 7 - 300)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &move);
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(80 - 600, 7 - 300));
    EXPECT_EQ(loupe->geometry(), QRect(218, 218, 170, 170));
    const std::optional<MapPoint> stored = MapPrefs::loupePosition(UserDefaults::shared());
    ASSERT_TRUE(stored);
    // The loupe now starts at 818 - 600 = 218 and 518 - 300 = 218, so its centre is 218 + 85 = 303
    // on both axes. Stored as fractions, y counts up from the bottom: 397 / 700.
    EXPECT_DOUBLE_EQ(stored->x, 303.0 / 1000);
    EXPECT_DOUBLE_EQ(stored->y, (700.0 - 303) / 700);
    EXPECT_EQ(container().loupeLayout().mask(), 12); // top-left
}

TEST_F(MapLoupeTest, TheScaleBarFollowsTheUnitAndTheSetting)
{
    MapScaleBarView& bar = container().scaleBar();
    ASSERT_FALSE(bar.isHidden());
    // In the top-left corner, below the Loupe Zoom panel that stands there.
    const QWidget* panel = container().sliderPanel().host();
    ASSERT_TRUE(panel && panel->isVisible());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. A panel at y 12 and 78
    // high has bottom() 89, which puts the bar at 90 + 7 = 97.
    EXPECT_EQ(bar.pos(), QPoint(7, panel->geometry().bottom() + 1 + 7));
    EXPECT_FALSE(bar.geometry().intersects(panel->geometry()));
    UnitsPrefs::setDistance(DistanceDisplayUnit::metric);
    // Read without advancing the clock, as a change of unit must reach the bar at once. The number
    // depends on the map's scale, so it isn't checked.
    const QString metric = bar.scale().label;
    EXPECT_TRUE(metric.endsWith(QStringLiteral(" km")) || metric.endsWith(QStringLiteral(" m")))
        << metric.toStdString();
    UnitsPrefs::setDistance(DistanceDisplayUnit::imperial);
    EXPECT_TRUE(bar.scale().label.endsWith(QStringLiteral(" mi"))
        || bar.scale().label.endsWith(QStringLiteral(" ft")));
    // Moving the map refreshes it every 0.1 s, once however often it starts.
    view->motion().panBy(10, 0);
    view->motion().panBy(10, 0);
    EXPECT_TRUE(container().scaleBarRefreshing());
    view->motion().endGesture();
    // Half a refresh interval: a single endGesture() must stop the refreshing even after two pans,
    // and before another 0.1 s is over.
    clock->advance(50);
    EXPECT_FALSE(container().scaleBarRefreshing());
    MapPinView::Inputs inputs;
    inputs.showsScaleBar = false;
    view->update(inputs);
    EXPECT_TRUE(bar.isHidden());
    view->motion().panBy(10, 0);
    EXPECT_FALSE(container().scaleBarRefreshing());
}

} // namespace
} // namespace vt
