/*
 * Checks that a map window follows the slideshow of its catalog, and the catalog's selection when
 * no show drives it. The show's state reaches the map through a SlideshowMapFeed, and a newly
 * shown item moves the map only after it has stayed for slideshowSettleMs. The show and the map
 * run on separate fake clocks: showClock changes tiles, mapClock lets the wait run out, and
 * advancing one leaves the other where it is. The tests read the result from the map's inputs, its
 * annotations and the diagnostic log. The last test drives the feed alone, without a window.
 */
#include "../library/LibraryFixtures.h"
#include "../slideshow/FakeSlideshowClock.h"
#include "FakeCatalogWindow.h"
#include "FakeMapClock.h"

#include "map/MapPinCoordinator.h"
#include "map/MapPrefs.h"
#include "map/MapSessionMemory.h"
#include "map/MapWindowFrame.h"
#include "map/ui/MapLocationView.h"
#include "map/ui/MapPinView.h"
#include "map/ui/MapWindowController.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "slideshow/SlideshowController.h"
#include "slideshow/SlideshowMapFeed.h"
#include "slideshow/SlideshowPrefs.h"
#include "support/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::FakeCatalogWindow;

// The inner function refers to the parameters, so it may run only before this function returns.
ImageAsset placed(const QString& name, double latitude, double longitude)
{
    return test::picture(name, [&](ExtendedMetadata& m) {
        m.setLatitude(latitude);
        m.setLongitude(longitude);
        m.setGpsTimestamp(PlistDate { 700000000 });
    });
}

// A catalog window with a real slideshow of photos taken far apart, and its
// map window, each on a clock of the test's own.
class MapSlideshowFollowTest : public ::testing::Test {
protected:
    // Settings and the remembered region are cleared before the windows are shown, because both
    // are shared by the process. The log sink is also in place by then, so no move goes
    // unrecorded.
    void SetUp() override
    {
        // Every map opens at the kilometre scale of its first pin, not where an earlier one was left.
        MapSessionMemory::region().reset();
        MapSessionMemory::userAdjustedZoom() = false;
        UserDefaults& d = UserDefaults::shared();
        d.remove(QStringLiteral("VT.map.windows"));
        d.remove(MapWindowFrame::key());
        // Two different styles, so the log tells which one a move took.
        MapPrefs::setSlideshowTravelStyle(d, MapTravelStyle::cut);
        MapPrefs::setManualTravelStyle(d, MapTravelStyle::fly);
        Log::setDiagnosticSink([this](const QString& line) { log << line; });

        showDefaults.registerDefaults(SlideshowPrefs::registrationDefaults());
        // The preference is in seconds, so 3000 ms is stored as 3.0. Deriving it from flipMs keeps
        // flip() in step with the show.
        showDefaults.set(QString::fromLatin1(SlideshowPrefs::durationSecondsKey), flipMs / 1000.0);
        show = std::make_unique<SlideshowController>(showDefaults, showClock);
        show->library = &catalog.library;
        // The feed is made from the show and kept by the catalog window, so it can outlive the
        // show. One test relies on that by destroying the show first.
        catalog.slideshow = std::make_shared<SlideshowMapFeed>(*show);
        // The order matters: the show starts at index 0 and steps upwards, and the tests name the
        // items by index. Only home.jpg is selected at first, so a map that follows the selection
        // can be told from one on the show's first item.
        items = { placed(QStringLiteral("zurich.jpg"), 47.37, 8.54),
            placed(QStringLiteral("tokyo.jpg"), 35.68, 139.69),
            placed(QStringLiteral("lima.jpg"), -12.05, -77.04),
            placed(QStringLiteral("home.jpg"), 60.17, 24.94) };
        catalog.library.assets.set(items);
        catalog.library.selectedIDs.set({ items[3].id() });
        catalog.show();
        other.show();
    }
    void TearDown() override
    {
        // There must be a show at this point, so a test that destroys it has to create another
        // before it ends.
        show->stop(QStringLiteral("test over"));
        for (MapWindowController* m : MapWindowController::openMaps())
            m->close();
        // Closed maps are deleted here, before the region is cleared, so whatever a map stores
        // while closing is cleared as well.
        settle();
        MapSessionMemory::region().reset();
        MapSessionMemory::userAdjustedZoom() = false;
        // The sink writes to this fixture's log, so it must be gone before the fixture is.
        Log::setDiagnosticSink({});
        UserDefaults& d = UserDefaults::shared();
        d.remove(QStringLiteral("VT.map.windows"));
        d.remove(QStringLiteral("VT.map.slideshowTravelStyle"));
        d.remove(QStringLiteral("VT.map.manualTravelStyle"));
    }
    static void settle()
    {
        // Handling one event can post another, so a single round might leave work behind.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // processEvents() alone does not reliably carry out deleteLater() when no event loop is
        // running, so those deletions are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    MapWindowController* openMap(FakeCatalogWindow& window)
    {
        MapWindowController::toggle(&window, mapClock);
        settle();
        // Advancing by zero runs what is already due without using up any of the wait that the
        // tests measure.
        mapClock->advance(0);
        return MapWindowController::map(&window);
    }
    // The item the map was last handed by the slideshow.
    static std::optional<QUuid> driving(MapWindowController* map)
    {
        // Empty means that no slideshow item drives the map and the selection does.
        return map->content()->inputs().slideshowCurrentID;
    }
    static QStringList pins(MapWindowController* map)
    {
        // Updates may still be queued, so they are delivered before the annotations are read.
        settle();
        QStringList names;
        for (const MapPinCoordinator::Annotation& a : map->content()->pinView().coordinator().annotations())
            names << a.title;
        return names;
    }
    QString lastMove() const
    {
        // Searches from the newest line backwards. The log is shared by all map windows, so the
        // result is the latest move of whichever map moved last, and an empty string if none has.
        for (auto it = log.crbegin(); it != log.crend(); ++it) {
            if (it->contains(QStringLiteral("single-pin move")))
                return *it;
        }
        return {};
    }
    // Moves the show on by one tile change of its cadence.
    void flip() { showClock->advance(flipMs); }

    static constexpr int flipMs = 3000;
    std::shared_ptr<test::FakeMapClock> mapClock = std::make_shared<test::FakeMapClock>();
    std::shared_ptr<test::FakeSlideshowClock> showClock = std::make_shared<test::FakeSlideshowClock>();
    test::TempFolder folder;
    UserDefaults showDefaults { folder.file(QStringLiteral("settings.json")) };
    FakeCatalogWindow catalog { QStringLiteral("Trips") };
    FakeCatalogWindow other { QStringLiteral("Family") };
    // Declared after the catalog windows and so destroyed before them, while the library it points
    // to still exists.
    std::unique_ptr<SlideshowController> show;
    QList<ImageAsset> items;
    QStringList log;
};

TEST_F(MapSlideshowFollowTest, TheMapMovesToEachShownItemOnceItHasStayedForTheWait)
{
    MapWindowController* map = openMap(catalog);
    ASSERT_TRUE(map);
    EXPECT_EQ(pins(map), QStringList { "home.jpg" });
    EXPECT_FALSE(driving(map));

    show->start();
    // The show plays the library from its first asset although only home.jpg is selected.
    ASSERT_EQ(show->currentID(), items[0].id());
    // One millisecond short of the wait nothing may have moved, and the single millisecond added
    // below must be enough. The pair pins the wait down exactly, whatever its length.
    mapClock->advance(MapWindowController::slideshowSettleMs - 1);
    EXPECT_FALSE(driving(map)) << "moved before the item had stayed";
    EXPECT_EQ(pins(map), QStringList { "home.jpg" });
    mapClock->advance(1);
    EXPECT_EQ(driving(map), items[0].id());
    EXPECT_EQ(pins(map), QStringList { "zurich.jpg" });
    // The move is the slideshow's, in the slideshow's travel style, and says the show runs.
    EXPECT_TRUE(lastMove().contains(QStringLiteral("driven=1 runningNow=1 branch=slideshow-far-cut")))
        << lastMove().toStdString();

    flip();
    ASSERT_EQ(show->currentID(), items[1].id());
    // The flip moved the show's clock only, so the map's wait for the new item starts from zero
    // here.
    mapClock->advance(MapWindowController::slideshowSettleMs - 1);
    EXPECT_EQ(pins(map), QStringList { "zurich.jpg" });
    mapClock->advance(1);
    EXPECT_EQ(pins(map), QStringList { "tokyo.jpg" });
    EXPECT_TRUE(lastMove().contains(QStringLiteral("branch=slideshow-far-cut"))) << lastMove().toStdString();

    // A selection change while the show drives the map changes nothing.
    catalog.library.selectedIDs.set({ items[2].id() });
    EXPECT_EQ(pins(map), QStringList { "tokyo.jpg" });

    // Once the show stops, the map follows the selection again, after the same wait.
    show->stop(QStringLiteral("test"));
    // After the stop the last shown item stays on the map for the wait. The selection made while
    // the show was running was not lost and takes effect at its end.
    mapClock->advance(MapWindowController::slideshowSettleMs - 1);
    EXPECT_EQ(pins(map), QStringList { "tokyo.jpg" });
    mapClock->advance(1);
    EXPECT_FALSE(driving(map));
    EXPECT_EQ(pins(map), QStringList { "lima.jpg" });
    EXPECT_TRUE(lastMove().contains(QStringLiteral("driven=0 runningNow=0 branch=manual")))
        << lastMove().toStdString();
}

TEST_F(MapSlideshowFollowTest, OnlyAnItemThatStaysMovesTheMap)
{
    MapWindowController* map = openMap(catalog);
    show->start();
    mapClock->advance(MapWindowController::slideshowSettleMs);
    ASSERT_EQ(driving(map), items[0].id());

    // Stepped on twice within the wait: the item passed over never reaches the map.
    show->next(0);
    // The first step's wait would end 100 ms before the second's. The check below comes 99 ms
    // after that earlier end, so it would catch a first wait that was still running.
    mapClock->advance(100);
    show->next(0);
    ASSERT_EQ(show->currentID(), items[2].id());
    mapClock->advance(MapWindowController::slideshowSettleMs - 1);
    EXPECT_EQ(driving(map), items[0].id()) << "the item passed over reached the map";
    mapClock->advance(1);
    EXPECT_EQ(driving(map), items[2].id());

    // A tile that changes without changing its item does not start the wait again.
    show->next(0);
    mapClock->advance(200);
    show->updateSlot(
        0, [](SlideshowTileSlot& slot) { slot.stillImage = QImage(2, 2, QImage::Format_RGB32); });
    // Together with the 200 ms before the picture arrived this makes exactly one full wait. Had
    // the new picture started the wait again, the map would still be 200 ms short.
    mapClock->advance(MapWindowController::slideshowSettleMs - 200);
    EXPECT_EQ(driving(map), items[3].id()) << "an unchanged item started the wait again";
}

TEST_F(MapSlideshowFollowTest, WhileTheShowFillsItsTilesTheMapShowsTheSelection)
{
    // One row of two columns gives a show with two tiles, which takes time to fill. The values
    // must be set before the show starts.
    showDefaults.set(QString::fromLatin1(SlideshowPrefs::rowsKey), 1);
    showDefaults.set(QString::fromLatin1(SlideshowPrefs::colsKey), 2);
    MapWindowController* map = openMap(catalog);
    show->start();
    ASSERT_TRUE(show->isFilling.get());
    // The show already has a current item, so it is the filling, and not the lack of an item, that
    // keeps the map on the selection.
    ASSERT_TRUE(show->currentID());
    mapClock->advance(1000);
    EXPECT_FALSE(driving(map));
    EXPECT_EQ(pins(map), QStringList { "home.jpg" });

    // The fill of two tiles ends within a second of show time.
    showClock->advance(1000);
    ASSERT_FALSE(show->isFilling.get());
    ASSERT_TRUE(show->isRunning.get());
    // The time that passed on the map's clock during the fill doesn't count. The whole wait begins
    // when the tiles are full.
    mapClock->advance(MapWindowController::slideshowSettleMs - 1);
    EXPECT_FALSE(driving(map));
    mapClock->advance(1);
    EXPECT_EQ(driving(map), show->currentID());
}

TEST_F(MapSlideshowFollowTest, AMapStartsOnTheItemOfAShowAlreadyRunningAndOnNoneWithoutAShow)
{
    show->start();
    MapWindowController* map = openMap(catalog);
    ASSERT_TRUE(map);
    // No wait for an item that was on screen before the map.
    EXPECT_EQ(driving(map), items[0].id());
    EXPECT_EQ(pins(map), QStringList { "zurich.jpg" });
    // The coordinator is asked directly because this answer comes from the feed at the moment of
    // asking.
    EXPECT_TRUE(map->content()->pinView().coordinator().slideshowRunningNow());

    // A catalog window without a show drives nothing, however long one waits.
    other.library.assets.set({ items[1] });
    other.library.selectedIDs.set({ items[1].id() });
    MapWindowController* plain = openMap(other);
    ASSERT_TRUE(plain && plain != map);
    // Ten waits are ample for any pending change to arrive, so an empty result means there is
    // none.
    mapClock->advance(10 * MapWindowController::slideshowSettleMs);
    EXPECT_FALSE(driving(plain));
    EXPECT_EQ(pins(plain), QStringList { "tokyo.jpg" });
    EXPECT_FALSE(plain->content()->pinView().coordinator().slideshowRunningNow());
    EXPECT_TRUE(lastMove().contains(QStringLiteral("driven=0 runningNow=0"))) << lastMove().toStdString();

    // A show that is gone runs no more.
    show.reset();
    // The feed is still held by the catalog window, and it must answer that nothing runs now that
    // its show is destroyed.
    EXPECT_FALSE(map->content()->pinView().coordinator().slideshowRunningNow());
    // TearDown stops the show without checking for null, so there has to be one again.
    show = std::make_unique<SlideshowController>(showDefaults, showClock);
}

TEST_F(MapSlideshowFollowTest, TheSharedMapTakesTheShowOfTheCatalogItFollows)
{
    // The mode has to be stored before the map is opened. TearDown removes the key, so the other
    // tests keep one map for each catalog.
    MapPrefs::setMapWindows(UserDefaults::shared(), MapWindowsMode::oneForAll);
    other.library.assets.set({ items[1] });
    other.library.selectedIDs.set({ items[1].id() });
    show->start();
    // The catalog window is made the active one before the shared map opens, and the next check
    // makes sure that the map follows it.
    catalog.activateWindow();
    settle();
    MapWindowController* map = openMap(catalog);
    ASSERT_EQ(map->followed(), &catalog);
    ASSERT_EQ(driving(map), items[0].id());

    map->follow(&other);
    // Changing the catalog takes effect at once, without the wait.
    EXPECT_FALSE(driving(map));
    EXPECT_EQ(pins(map), QStringList { "tokyo.jpg" });
    // The show of the catalog left behind no longer reaches the map.
    flip();
    mapClock->advance(10 * MapWindowController::slideshowSettleMs);
    // The pins could not show a mistake here: the flip brought the show to tokyo.jpg, which is
    // also what the other catalog has selected. Only the driving item tells the two apart.
    EXPECT_FALSE(driving(map));

    map->follow(&catalog);
    // Coming back also takes effect at once, with the item the show has reached in the meantime
    // and not the one it had when the map left.
    EXPECT_EQ(driving(map), show->currentID());
    EXPECT_EQ(driving(map), items[1].id());
}

TEST(SlideshowMapFeedTest, TellsEveryChangeTheMapFollowsAndNoShowOnceTheShowIsGone)
{
    test::TempFolder folder;
    UserDefaults defaults { folder.file(QStringLiteral("settings.json")) };
    auto show = std::make_unique<SlideshowController>(defaults, std::make_shared<test::FakeSlideshowClock>());
    SlideshowMapFeed feed(*show);
    int told = 0;
    Subscription changes = feed.subscribe([&] { ++told; });
    // Subscribing by itself tells nothing, so the count begins at zero.
    EXPECT_EQ(told, 0);
    // The order matters: there must be two tiles before the second one, index 1, is made active.
    const std::pair<const char*, std::function<void()>> changesToTell[] = {
        { "running", [&] { show->isRunning.set(true); } },
        { "tiles",
            [&] {
                show->tiles.set({ SlideshowTileSlot {}, SlideshowTileSlot {} });
            } },
        { "active tile", [&] { show->activeTileIndex.set({ 1 }); } },
        { "filling", [&] { show->isFilling.set(true); } },
    };
    for (const auto& [what, change] : changesToTell) {
        SCOPED_TRACE(what);
        const int before = told;
        change();
        // Exactly one call for each change: none would leave the map behind, and two would make it
        // do the work twice.
        EXPECT_EQ(told, before + 1);
    }
    const QUuid shown = QUuid::createUuid();
    // The item is put into slot 1, the active tile, because that is the tile the feed takes its
    // current item from.
    show->updateSlot(1, [&](SlideshowTileSlot& slot) { slot.currentID = shown; });
    EXPECT_TRUE(feed.isRunning());
    EXPECT_TRUE(feed.isFilling());
    EXPECT_EQ(feed.currentID(), shown);
    // The feed itself still reports the item, as checked above. It is itemToShow that holds it
    // back until the tiles are filled.
    EXPECT_FALSE(MapSlideshow::itemToShow(&feed)) << "an item shown while the tiles fill";
    show->isFilling.set(false);
    EXPECT_EQ(MapSlideshow::itemToShow(&feed), shown);

    show.reset();
    EXPECT_FALSE(feed.isRunning());
    EXPECT_FALSE(feed.currentID());
    EXPECT_FALSE(MapSlideshow::itemToShow(&feed));
    // The subscription is cancelled after the show it listened to has gone, which must work in
    // this order too.
    changes.cancel();
    // With no show left there is nothing to listen to, so the subscription handed out is inactive
    // from the start.
    EXPECT_FALSE(feed.subscribe([] {}).isActive());
}

} // namespace
} // namespace vt
