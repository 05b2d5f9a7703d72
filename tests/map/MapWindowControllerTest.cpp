/*
 * Opens real map windows beside two fake catalog windows and checks which map belongs to which
 * catalog, what the map follows and which window frames are kept. MapWindowController::toggle() is
 * the way in, as for the Map command; selections, settings and window changes then reach the map
 * through Qt events and stored defaults. For that reason nearly every step is followed by
 * settle(), which lets queued events and deletions happen before anything is checked. The stored
 * defaults are shared by all tests, so the fixture clears the window mode and the saved frame
 * before each one.
 */
#include "../library/LibraryFixtures.h"
#include "FakeCatalogWindow.h"
#include "FakeMapClock.h"

#include "map/MapPinCoordinator.h"
#include "map/MapPrefs.h"
#include "map/MapWindowFrame.h"
#include "map/ui/MapFollowedWindow.h"
#include "map/ui/MapLocationView.h"
#include "map/ui/MapPinView.h"
#include "map/ui/MapWindow.h"
#include "map/ui/MapWindowController.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::FakeCatalogWindow;

// Both catalog windows are members and so outlive TearDown(), which closes the maps that follow
// them first.
class MapWindowControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With no stored value the tests start in the default mode, one map for each catalog, and
        // with no saved frame to restore.
        UserDefaults::shared().remove(QStringLiteral("VT.map.windows"));
        UserDefaults::shared().remove(MapWindowFrame::key());
        a.show();
        b.show();
    }
    void TearDown() override
    {
        for (MapWindowController* m : MapWindowController::openMaps())
            m->close();
        settle();
        // Put back only after the maps are gone: a change of mode while a map is visible opens one
        // again.
        UserDefaults::shared().remove(QStringLiteral("VT.map.windows"));
    }
    static void settle()
    {
        // One pass can queue further events, for instance a window change that leads to a new
        // library being followed, so several passes are made.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // processEvents() leaves deferred deletions alone, so they are sent by hand. Without this
        // a closed window or controller would live on into the next step.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Differs from the size of openMaps(), which can also hold a map whose window is merely
    // hidden.
    static int visibleMaps()
    {
        int n = 0;
        for (MapWindowController* m : MapWindowController::openMaps())
            n += m->window()->isVisible() ? 1 : 0;
        return n;
    }

    std::shared_ptr<test::FakeMapClock> clock = std::make_shared<test::FakeMapClock>();
    FakeCatalogWindow a { QStringLiteral("Trips") };
    FakeCatalogWindow b { QStringLiteral("Family") };
};

TEST_F(MapWindowControllerTest, EachCatalogWindowHasItsOwnMap)
{
    MapWindowController::toggle(&a, clock);
    MapWindowController::toggle(&b, clock);
    settle();
    ASSERT_EQ(MapWindowController::openMaps().size(), 2);
    MapWindowController* first = MapWindowController::map(&a);
    MapWindowController* second = MapWindowController::map(&b);
    ASSERT_TRUE(first && second && first != second);
    EXPECT_EQ(first->window()->windowTitle(), QStringLiteral("Map - Trips"));
    EXPECT_EQ(second->window()->windowTitle(), QStringLiteral("Map - Family"));
    // The second map is set off from the first by 28 points each way, so that it does not cover it
    // exactly.
    EXPECT_EQ(second->window()->frameGeometry().topLeft() - first->window()->frameGeometry().topLeft(),
        QPoint(28, 28));
    EXPECT_TRUE(MapWindowController::isShowingMap(&a));
    // Showing the map never takes the keyboard from the catalog window.
    EXPECT_TRUE(first->window()->testAttribute(Qt::WA_ShowWithoutActivating));

    // The Map command closes that catalog's map and no other.
    MapWindowController::toggle(&a, clock);
    settle();
    EXPECT_FALSE(MapWindowController::isShowingMap(&a));
    EXPECT_TRUE(MapWindowController::isShowingMap(&b));
    EXPECT_EQ(MapWindowController::openMaps().size(), 1);

    // Closing a catalog window closes its map.
    b.close();
    settle();
    EXPECT_TRUE(MapWindowController::openMaps().isEmpty());
}

TEST_F(MapWindowControllerTest, OneMapForAllFollowsTheCatalogItWasShownFor)
{
    // The mode is set before a map exists, so the first toggle already creates the shared one;
    // switching with maps open has a test of its own.
    MapPrefs::setMapWindows(UserDefaults::shared(), MapWindowsMode::oneForAll);
    a.activateWindow();
    settle();
    MapWindowController::toggle(&a, clock);
    settle();
    ASSERT_EQ(MapWindowController::openMaps().size(), 1);
    MapWindowController* shared = MapWindowController::openMaps().first();
    EXPECT_EQ(shared->window()->windowTitle(), QStringLiteral("Map"));
    EXPECT_EQ(shared->library(), &a.library);
    // In this mode asking for the map of either catalog gives the same controller, even for one it
    // does not follow at the moment.
    EXPECT_EQ(MapWindowController::map(&b), shared);
    // Another catalog window becoming active takes the map along.
    b.activateWindow();
    settle();
    EXPECT_EQ(shared->library(), &b.library);
    // From another catalog window the command hides the visible shared map…
    MapWindowController::toggle(&b, clock);
    settle();
    EXPECT_EQ(visibleMaps(), 0);
    // …and shows it again, now following that window.
    b.activateWindow();
    settle();
    MapWindowController::toggle(&b, clock);
    settle();
    ASSERT_EQ(MapWindowController::openMaps().size(), 1);
    // Looked up again instead of through shared: the command may have closed the earlier
    // controller, and nothing above says that it is the same one.
    EXPECT_EQ(MapWindowController::openMaps().first()->library(), &b.library);
    // The followed window closing hands the map to the one left, then to nothing.
    b.hide();
    settle();
    EXPECT_EQ(MapWindowController::openMaps().first()->library(), &a.library);
    a.hide();
    settle();
    EXPECT_EQ(MapWindowController::openMaps().first()->library(), nullptr);
    EXPECT_EQ(MapWindowController::openMaps().first()->followed(), nullptr);
}

TEST_F(MapWindowControllerTest, ChangingTheModeReopensOneMapOnlyWhenOneWasVisible)
{
    MapWindowController::toggle(&a, clock);
    MapWindowController::toggle(&b, clock);
    settle();
    // Two visible maps go in and a single one comes out, so the number reopened does not depend on
    // how many there were.
    ASSERT_EQ(MapWindowController::openMaps().size(), 2);
    MapPrefs::setMapWindows(UserDefaults::shared(), MapWindowsMode::oneForAll);
    settle();
    ASSERT_EQ(MapWindowController::openMaps().size(), 1);
    EXPECT_EQ(MapWindowController::openMaps().first()->mode(), MapWindowsMode::oneForAll);
    EXPECT_EQ(visibleMaps(), 1);
    // Hidden maps are closed and none comes back.
    MapWindowController::openMaps().first()->window()->hide();
    MapPrefs::setMapWindows(UserDefaults::shared(), MapWindowsMode::eachCatalog);
    settle();
    EXPECT_TRUE(MapWindowController::openMaps().isEmpty());
}

TEST_F(MapWindowControllerTest, PinsFollowTheSelectionOfTheFollowedCatalog)
{
    const ImageAsset here = test::picture(QStringLiteral("here.jpg"), [](ExtendedMetadata& m) {
        m.setLatitude(47.37);
        m.setLongitude(8.54);
        m.setGpsTimestamp(PlistDate { 700000000 });
    });
    const ImageAsset there = test::picture(QStringLiteral("there.jpg"), [](ExtendedMetadata& m) {
        m.setLatitude(35.68);
        m.setLongitude(139.69);
        m.setGpsTimestamp(PlistDate { 700000000 });
    });
    // Both pictures have a place, yet the map starts without pins: it shows the selection, not
    // everything in the library.
    a.library.assets.set({ here, there });
    MapWindowController::toggle(&a, clock);
    settle();
    MapPinCoordinator& co = MapWindowController::map(&a)->content()->pinView().coordinator();
    EXPECT_TRUE(co.annotations().isEmpty());
    a.library.selectedIDs.set({ here.id() });
    settle();
    ASSERT_EQ(co.annotations().size(), 1);
    EXPECT_EQ(co.annotations().first().title, QStringLiteral("here.jpg"));
    a.library.selectedIDs.set({ here.id(), there.id() });
    settle();
    EXPECT_EQ(co.annotations().size(), 2);
    // Two pins call for a fit, whose check stays pending because nothing moves the fake clock on
    // in this test.
    EXPECT_TRUE(co.pendingFitCheck);
    // A style chosen in the settings reaches the open map.
    MapPrefs::setMapStyle(UserDefaults::shared(), MapStyle::standardDark);
    // Checked without settle(): the new style must have been applied by the time the setter
    // returns.
    EXPECT_EQ(co.lastAppliedStyle, MapStyle::standardDark);
    // The fixture does not clear the style, so it is set here to keep the dark one from leaking
    // into later tests.
    MapPrefs::setMapStyle(UserDefaults::shared(), MapStyle::standardLight);
}

// handleMapKey() tells whether the key was used. Arrows are passed on to the followed catalog,
// which notes them in keys.
TEST_F(MapWindowControllerTest, ArrowsInTheMapWindowActOnTheFollowedCatalog)
{
    MapWindowController::toggle(&a, clock);
    settle();
    MapWindow* window = MapWindowController::map(&a)->window();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    EXPECT_TRUE(window->handleMapKey(right));
    // The last argument marks the event as an auto-repeat. After it the key counts as held, and
    // map updates wait.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    EXPECT_TRUE(window->handleMapKey(repeat));
    EXPECT_TRUE(window->keyHold().holdsMapUpdates());
    QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_FALSE(window->handleMapKey(ctrl));
    // Two entries for three key presses: the one with Ctrl was refused and did not reach the
    // catalog either.
    EXPECT_EQ(a.keys, (QStringList { "Right", "Right" }));
    // No release event is sent. The hold ends by itself when no further repeat has come within 400
    // ms.
    clock->advance(400);
    EXPECT_FALSE(window->keyHold().holdsMapUpdates());
    // The catalog window does not act on space without a slideshow.
    a.note.reset();
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_FALSE(window->handleMapKey(space));
}

} // namespace
} // namespace vt

namespace vt {
namespace {

TEST_F(MapWindowControllerTest, TheSavedFrameIsRestoredAndAnUnusableOneIgnored)
{
    // The stored text begins with the window's x, y, width and height and ends with the rectangle
    // of the screen it was saved on. Here y counts from the top, as the geometry expected below
    // shows.
    UserDefaults::shared().set(MapWindowFrame::key(), QStringLiteral("100 100 520 440 0 0 1600 1000"));
    MapWindowController::toggle(&a, clock);
    settle();
    MapWindow* window = MapWindowController::map(&a)->window();
    EXPECT_EQ(window->geometry(), QRect(100, 100, 520, 440));
    // Moving it stores the new frame under the same key.
    window->setGeometry(150, 120, 520, 440);
    settle();
    EXPECT_EQ(MapWindowFrame::parse(UserDefaults::shared().string(MapWindowFrame::key()))->topLeft(),
        QPointF(150, 120));
    // Closes the map, so that the next toggle creates a new window, which reads the stored frame
    // again.
    MapWindowController::toggle(&a, clock);
    settle();

    // A width of 0 makes the whole entry unusable: neither its position nor its height may be
    // taken over, and the window gets its own 520 by 440 size.
    UserDefaults::shared().set(MapWindowFrame::key(), QStringLiteral("100 200 0 440 0 0 1600 1000"));
    MapWindowController::toggle(&a, clock);
    settle();
    EXPECT_EQ(MapWindowController::map(&a)->window()->size(), QSize(520, 440));
    EXPECT_NE(MapWindowController::map(&a)->window()->geometry().topLeft(), QPoint(100, 200));
}

// All sizes are worked out from the real screen's free area, so the test holds on any display.
TEST_F(MapWindowControllerTest, TheRestoredFrameFitsTheScreenAndATiledOneIsNotRestored)
{
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    // Saved on a larger screen: shrunk to fit this one, title bar included.
    UserDefaults::shared().set(MapWindowFrame::key(),
        QStringLiteral("0 0 %1 %2 0 0 2560 1440").arg(free.width() + 400).arg(free.height() + 300));
    MapWindowController::toggle(&a, clock);
    settle();
    MapWindow* window = MapWindowController::map(&a)->window();
    EXPECT_TRUE(free.contains(window->frameGeometry())) << window->frameGeometry().height();
    EXPECT_EQ(window->frameGeometry().size(), free.size());
    MapWindowController::toggle(&a, clock);
    settle();

    // Saved while tiled beside a catalog window (down the whole free area):
    // opens at its own size, not as that tile.
    UserDefaults::shared().set(MapWindowFrame::key(),
        QStringLiteral("0 0 %1 %2 0 0 %3 %4")
            .arg(free.width() / 2 - 4)
            .arg(free.height() - 27)
            .arg(free.width())
            .arg(free.height()));
    MapWindowController::toggle(&a, clock);
    settle();
    window = MapWindowController::map(&a)->window();
    EXPECT_EQ(window->size(), QSize(520, 440));

    // Maximised, or laid out down the screen, its frame is not kept: the
    // floating one before stays.
    window->setGeometry(free.x() + 30, free.y() + 60, 500, 400);
    settle();
    // Serves as the reference: an ordinary move is stored, and maximising afterwards must leave
    // this very text in place.
    const QString floating = *UserDefaults::shared().string(MapWindowFrame::key());
    EXPECT_EQ(MapWindowFrame::parse(floating)->size(), QSizeF(500, 400));
    window->showMaximized();
    settle();
    EXPECT_EQ(UserDefaults::shared().string(MapWindowFrame::key()), floating);
    window->showNormal();
    settle();
    // Read again because returning to normal may itself store a frame; what follows should depend
    // on the full-height move alone.
    const std::optional<QString> before = UserDefaults::shared().string(MapWindowFrame::key());
    window->setGeometry(free.x(), free.y(), 500, free.height());
    settle();
    EXPECT_EQ(UserDefaults::shared().string(MapWindowFrame::key()), before);
}

} // namespace
} // namespace vt
