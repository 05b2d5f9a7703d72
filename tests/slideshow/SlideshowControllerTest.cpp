#include "slideshow/SlideshowController.h"
#include "FakeSlideshowClock.h"
#include "library/LibraryFixtures.h"
#include "platform/UserDefaults.h"
#include "slideshow/SlideshowKeyMonitor.h"
#include "slideshow/SlideshowPrefs.h"
#include "slideshow/SlideshowRegistry.h"
#include "slideshow/SlideshowVideos.h"
#include "slideshow/SlideshowWords.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vt {
namespace {

using State = SlideshowTileSlot::VideoState;

QString k(const char* key)
{
    return QString::fromLatin1(key);
}

struct CountingPlayer : SlideshowTilePlayer {
    int plays = 0, pauses = 0;
    void play() override { ++plays; }
    void pause() override { ++pauses; }
};

// Plays every video at once in its tile and remembers what it was told.
struct FakeVideos : SlideshowVideos {
    QList<int> shown, released;
    int started = 0;
    void showStarted(SlideshowController&) override { ++started; }
    // Fills the slot through updateSlot() in the same call, so a video tile counts as playing as
    // soon as the controller asks for it. The still image is set as well, because tests check that
    // it stays once the player is gone.
    void showVideo(SlideshowController& show, const QString& path, std::optional<double>, int slot) override
    {
        shown.append(slot);
        auto player = std::make_shared<CountingPlayer>();
        show.updateSlot(slot, [&](SlideshowTileSlot& s) {
            s.photoURL = path;
            s.player = player;
            s.stillImage = QImage(2, 2, QImage::Format_RGB32);
            s.videoState = State::playing;
        });
    }
    void releaseSlot(SlideshowController&, int slot) override { released.append(slot); }
    // Does nothing, so that a change in which videos play comes from the controller alone.
    void rotatePlayback(SlideshowController&) override { }
};

struct FakeMonitor : SlideshowKeyMonitor {
    bool installed = false;
    void install(SlideshowController&) override { installed = true; }
    void remove(SlideshowController&) override { installed = false; }
};

struct Show : ::testing::Test {
    // Members are destroyed in reverse order: the controller goes before the library it points to
    // and the defaults it was built on, and the folder with the settings file goes last.
    test::TempFolder folder;
    UserDefaults defaults { folder.file(QStringLiteral("settings.json")) };
    std::shared_ptr<test::FakeSlideshowClock> clock = std::make_shared<test::FakeSlideshowClock>();
    ImageLibrary library;
    std::unique_ptr<SlideshowController> show;
    QList<ImageAsset> items;

    void SetUp() override
    {
        defaults.registerDefaults(SlideshowPrefs::registrationDefaults());
        // Some tests build a second controller after writing a preference, so that it is created
        // with the value already stored. They pass the same clock, and must set the library again.
        show = std::make_unique<SlideshowController>(defaults, clock);
        show->library = &library;
    }
    // Gives items and the library the same list. A test that later shrinks the library leaves
    // items alone, so the indexes from shown() keep their meaning.
    void photos(int n)
    {
        items.clear();
        for (int i = 0; i < n; ++i)
            items.append(test::picture(QStringLiteral("p%1.jpg").arg(i)));
        library.assets.set(items);
    }
    // Real video files, so that the file checks let them open.
    ImageAsset video(const QString& name)
    {
        const QString path = folder.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not really a movie");
        return ImageAsset(
            QUuid::createUuid(), path, QStringLiteral("mov"), std::nullopt, std::nullopt, MediaKind::video);
    }
    // Call it before start(), which lays out the tiles: a 2 by 3 grid gives 6 of them per
    // viewport.
    void grid(int rows, int cols)
    {
        defaults.set(k(SlideshowPrefs::rowsKey), rows);
        defaults.set(k(SlideshowPrefs::colsKey), cols);
    }
    // Gives -1 both for no id and for an id that is not in items.
    int indexOf(const std::optional<QUuid>& id) const
    {
        for (int i = 0; i < items.size(); ++i)
            if (id && items[i].id() == *id)
                return i;
        return -1;
    }
    QList<int> shown() const
    {
        QList<int> list;
        for (const SlideshowTileSlot& slot : show->tiles.get())
            list.append(indexOf(slot.currentID));
        return list;
    }
};

TEST_F(Show, OneTileStartsAtOnceAndChangesEveryDuration)
{
    photos(3);
    show->start();
    EXPECT_TRUE(show->isRunning.get());
    EXPECT_FALSE(show->isFilling.get());
    EXPECT_EQ(shown(), QList<int> { 0 });
    EXPECT_EQ(show->tiles->at(0).photoURL, items[0].path());
    clock->advance(3999);
    EXPECT_EQ(shown(), QList<int> { 0 });
    QList<int> seen;
    for (int i = 0; i < 4; ++i) {
        // The steps end at 7999, 11999, 15999 and 19999 ms, each 1 ms before a change is due, so
        // exactly one change falls into each.
        clock->advance(4000);
        seen.append(shown().at(0));
    }
    // Sequential order starts again at the first item.
    EXPECT_EQ(seen, (QList<int> { 1, 2, 0, 1 }));
    EXPECT_TRUE(SlideshowRegistry::contains(show.get()));
}

TEST_F(Show, AGridFillsOneTileAtATimeThenFollowsTheCadence)
{
    struct Case {
        int rows, cols, stepMs;
    };
    // Small grids fill at 500 ms a tile, while the 100 tiles of the largest take 50 ms each and so
    // are done in 5 s instead of 50 s.
    for (const Case& c : { Case { 3, 3, 500 }, Case { 10, 10, 50 }, Case { 2, 2, 500 } }) {
        const int n = c.rows * c.cols;
        // The two items beyond the grid are the ones that the first two changes after the fill
        // bring in.
        photos(n + 2);
        grid(c.rows, c.cols);
        show->start();
        ASSERT_EQ(show->tiles->size(), n);
        EXPECT_TRUE(show->isFilling.get());
        // start() fills the first tile itself, without waiting for a timer, so n - 1 are still
        // empty.
        EXPECT_EQ(shown().count(-1), n - 1);
        clock->advance(c.stepMs - 1);
        EXPECT_EQ(shown().count(-1), n - 1);
        clock->advance(1);
        EXPECT_EQ(shown().count(-1), n - 2);
        // Two tiles are filled by now, so n - 2 more steps fill the rest. The fill still counts as
        // running for one step after its last tile, and the cadence is armed only when that step
        // ends.
        clock->advance(qint64(c.stepMs) * (n - 2));
        EXPECT_EQ(shown().count(-1), 0);
        EXPECT_TRUE(show->isFilling.get());
        EXPECT_FALSE(show->cadenceArmed());
        clock->advance(c.stepMs);
        EXPECT_FALSE(show->isFilling.get());
        EXPECT_TRUE(show->cadenceArmed());
        // The fill gave every tile a different item, in order.
        QList<int> expected;
        for (int i = 0; i < n; ++i)
            expected.append(i);
        EXPECT_EQ(shown(), expected);
        // Then one tile per period, in turn from tile 0.
        clock->advance(4000);
        // For the 2 by 2 grid the tiles go from 0 1 2 3 to 4 1 2 3, then to 4 5 2 3.
        expected[0] = n;
        EXPECT_EQ(shown(), expected);
        clock->advance(4000);
        expected[1] = n + 1;
        EXPECT_EQ(shown(), expected);
        // The next case starts the same controller again and expects item 0 in tile 0, so a new
        // start must not carry on from the old place in the order.
        show->stop(QStringLiteral("test"));
    }
}

TEST_F(Show, PausingHoldsTheFillAndTheCadence)
{
    photos(6);
    grid(2, 2);
    show->start();
    clock->advance(500);
    show->setPaused(true);
    EXPECT_TRUE(show->isPaused.get());
    clock->advance(10000);
    EXPECT_EQ(shown(), (QList<int> { 0, 1, -1, -1 }));
    show->setPaused(false);
    // Two steps of 500 ms fill the last two tiles and a third ends the fill. The 10 s spent paused
    // count for nothing.
    clock->advance(1500);
    EXPECT_EQ(shown(), (QList<int> { 0, 1, 2, 3 }));
    EXPECT_TRUE(show->cadenceArmed());
    show->setPaused(true);
    EXPECT_FALSE(show->cadenceArmed());
    clock->advance(60000);
    EXPECT_EQ(shown(), (QList<int> { 0, 1, 2, 3 }));
    show->setPaused(false);
    // The pause came just as the cadence was armed, so the first change is due a full 4000 ms
    // after resuming, whatever time passed in between.
    clock->advance(4000);
    EXPECT_EQ(shown(), (QList<int> { 4, 1, 2, 3 }));
}

TEST_F(Show, StoppingLeavesEmptyTilesAndNoTimers)
{
    photos(6);
    grid(2, 2);
    auto monitor = std::make_shared<FakeMonitor>();
    show->keyMonitor = monitor;
    show->start();
    EXPECT_TRUE(monitor->installed);
    clock->advance(500);
    // Pausing in mid-fill sets both flags at once, and stop() has to clear the two of them.
    show->setPaused(true);
    show->stop(QStringLiteral("test"));
    // The second round repeats the checks after another stop(), which must change nothing on a
    // show that has already ended.
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_FALSE(show->isRunning.get());
        EXPECT_FALSE(show->isPaused.get());
        EXPECT_FALSE(show->isFilling.get());
        EXPECT_FALSE(monitor->installed);
        EXPECT_FALSE(SlideshowRegistry::contains(show.get()));
        ASSERT_EQ(show->tiles->size(), 4);
        for (const SlideshowTileSlot& slot : show->tiles.get()) {
            EXPECT_FALSE(slot.currentID);
            EXPECT_FALSE(slot.photoURL);
        }
        // The active tile of viewport 0 was the last one filled.
        EXPECT_EQ(show->lastShownID(), items[1].id());
        EXPECT_EQ(clock->pending(), 0);
        show->stop(QStringLiteral("again"));
    }
    clock->advance(60000);
    EXPECT_EQ(shown(), (QList<int> { -1, -1, -1, -1 }));
    // The order, the scope and the grid stay for the next start.
    EXPECT_EQ(show->order().size(), 6);
    EXPECT_EQ(show->gridRows.get(), 2);
}

TEST_F(Show, AStopWithAnEmptyActiveTileKeepsTheEarlierLastItem)
{
    photos(2);
    show->start();
    show->stop(QStringLiteral("first"));
    ASSERT_EQ(show->lastShownID(), items[0].id());
    EXPECT_EQ(show->currentID(), std::nullopt);
    // The first stop has emptied the tile, so this one finds no current item and must not
    // overwrite the remembered one with nothing.
    show->stop(QStringLiteral("second"));
    EXPECT_EQ(show->lastShownID(), items[0].id());
}

TEST_F(Show, StopAfterOnePassEndsRightAfterTheLastItem)
{
    photos(5);
    grid(2, 2);
    defaults.set(k(SlideshowPrefs::stopAfterOnePassKey), true);
    show = std::make_unique<SlideshowController>(defaults, clock);
    show->library = &library;
    show->start();
    clock->advance(2000); // the fill: four tiles
    EXPECT_TRUE(show->isRunning.get());
    // Tiles filled at the start count towards the pass: four of the five items have been shown,
    // and one is left.
    EXPECT_EQ(show->flipsSincePass(), 4);
    clock->advance(3999);
    EXPECT_TRUE(show->isRunning.get());
    // The fifth item comes 4000 ms after the end of the fill, and the show ends in the same moment
    // instead of holding it for another period.
    clock->advance(1);
    EXPECT_FALSE(show->isRunning.get());
    EXPECT_EQ(show->lastShownID(), items[4].id());
}

TEST_F(Show, NothingToShowStartsNothing)
{
    ImageLibrary audioOnly;
    // Audio items cannot be shown. The library gets a message saying so, while an empty library
    // below gets none.
    audioOnly.assets.set({ test::picture(QStringLiteral("a.mp3"), {}, std::nullopt, MediaKind::audio) });
    show->library = &audioOnly;
    show->start();
    EXPECT_FALSE(show->isRunning.get());
    EXPECT_EQ(audioOnly.transientStatus.get(), SlideshowWords::onlyAudio());

    ImageLibrary empty;
    show->library = &empty;
    show->start();
    EXPECT_FALSE(show->isRunning.get());
    EXPECT_EQ(empty.transientStatus.get(), std::nullopt);

    // Without a library start() must do nothing as well. Setting null also keeps the controller
    // from pointing at the two local libraries after they are gone.
    show->library = nullptr;
    show->start();
    EXPECT_FALSE(show->isRunning.get());
    EXPECT_EQ(clock->pending(), 0);
}

TEST_F(Show, AStartItemInRandomOrderKeepsItsShuffledPlace)
{
    photos(6);
    defaults.set(k(SlideshowPrefs::randomOrderKey), true);
    show = std::make_unique<SlideshowController>(defaults, clock);
    show->library = &library;
    // Always drawing 0 shuffles [0 1 2 3 4 5] into [1 2 3 4 5 0].
    show->random = [](int) { return 0; };
    // The shuffled order is not turned to begin with the chosen item: item 3 stands at place 2 of
    // [1 2 3 4 5 0], so the cursor is 2 and item 4 follows.
    show->start(items[3].id());
    EXPECT_EQ(shown(), QList<int> { 3 });
    EXPECT_EQ(show->cursor(), 2);
    clock->advance(4000);
    EXPECT_EQ(shown(), QList<int> { 4 });
}

TEST_F(Show, RandomOrderReshufflesAtEveryPassEnd)
{
    photos(3);
    defaults.set(k(SlideshowPrefs::randomOrderKey), true);
    show = std::make_unique<SlideshowController>(defaults, clock);
    show->library = &library;
    int draws = 0;
    show->random = [&draws](int) {
        ++draws;
        return 0;
    };
    show->start();
    const int atStart = draws;
    EXPECT_GT(atStart, 0);
    // Three items are shown at 0, 4000 and 8000 ms, all from the first shuffle. The change at
    // 12000 ms begins a new pass and draws again.
    clock->advance(8000);
    EXPECT_EQ(draws, atStart);
    clock->advance(4000); // past the end of the pass
    EXPECT_GT(draws, atStart);
    EXPECT_EQ(show->cursor(), 0);
}

TEST_F(Show, ItemsLeavingTheShownListAreReplacedTheOthersStay)
{
    photos(6);
    grid(2, 2);
    show->start();
    clock->advance(2000);
    ASSERT_EQ(shown(), (QList<int> { 0, 1, 2, 3 }));
    // Item 1 leaves the list. Its tile must take an item that no other tile shows, which leaves 4
    // or 5, and the other three tiles keep theirs.
    library.assets.set({ items[0], items[2], items[3], items[4], items[5] });
    show->assetsChanged();
    const QList<int> after = shown();
    EXPECT_EQ(after[0], 0);
    EXPECT_EQ(after[2], 2);
    EXPECT_EQ(after[3], 3);
    EXPECT_TRUE(after[1] == 4 || after[1] == 5) << after[1];
    library.assets.set({});
    show->assetsChanged();
    EXPECT_FALSE(show->isRunning.get());
}

TEST_F(Show, AOneTileShowKeepsItsSlideWhileItsItemRemains)
{
    photos(4);
    show->start(items[2].id());
    // Item 2 stays on screen but moves from place 2 to place 1 of the shorter list, so the cursor
    // has to be found anew.
    library.assets.set({ items[1], items[2] });
    show->assetsChanged();
    EXPECT_EQ(shown(), QList<int> { 2 });
    EXPECT_EQ(show->cursor(), 1);
    library.assets.set({ items[3] });
    show->assetsChanged();
    EXPECT_EQ(shown(), QList<int> { 3 });
}

TEST_F(Show, AnItemGoneFromTheCatalogIsPassedOver)
{
    photos(3);
    show->start();
    // Gone without the show being told: the next change finds it missing.
    library.assets.set({ items[0], items[2] });
    clock->advance(4000);
    EXPECT_EQ(shown(), QList<int> { 2 });
    // With no item left to be found, the next change ends the show instead of searching on.
    library.assets.set({});
    clock->advance(4000);
    EXPECT_FALSE(show->isRunning.get());
}

TEST_F(Show, FewerItemsThanTilesRepeatItems)
{
    photos(2);
    grid(2, 2);
    show->start();
    clock->advance(2000);
    const QList<int> tiles = shown();
    EXPECT_EQ(tiles.count(-1), 0);
    EXPECT_EQ(tiles.count(0) + tiles.count(1), 4);
    // Which item repeats is left open; the test asks only that both appear and no tile stays
    // empty.
    EXPECT_GE(tiles.count(0), 1);
    EXPECT_GE(tiles.count(1), 1);
}

TEST_F(Show, TwinkleWithTwoTilesAlternates)
{
    photos(8);
    grid(1, 2);
    defaults.set(k(SlideshowPrefs::twinkleKey), true);
    // Each draw gives 0, yet the changes must alternate: the tile changed last may not be picked
    // again, which leaves one choice out of two.
    show->random = [](int) { return 0; };
    show->start();
    clock->advance(1000);
    ASSERT_FALSE(show->isFilling.get());
    QList<int> changed;
    for (int i = 0; i < 6; ++i) {
        const QList<int> before = shown();
        clock->advance(4000);
        const QList<int> after = shown();
        // Records 1 whenever tile 0 stayed the same, even if tile 1 did too. The check after it
        // makes sure that exactly one of them changed.
        changed.append(before[0] != after[0] ? 0 : 1);
        EXPECT_NE(before[0] != after[0], before[1] != after[1]);
    }
    EXPECT_EQ(changed, (QList<int> { 0, 1, 0, 1, 0, 1 }));
}

TEST_F(Show, AZeroDurationChangesEveryEightyMilliseconds)
{
    photos(3);
    defaults.set(k(SlideshowPrefs::durationSecondsKey), 0.0);
    show = std::make_unique<SlideshowController>(defaults, clock);
    show->library = &library;
    show->start();
    clock->advance(79);
    EXPECT_EQ(shown(), QList<int> { 0 });
    clock->advance(1);
    EXPECT_EQ(shown(), QList<int> { 1 });
    // A new duration counts from the next arming.
    show->settings().durationSeconds.set(1.0);
    // The timer armed before the new duration still fires after 80 ms. The one armed at that point
    // takes 1000 ms, so 999 ms change nothing and 1 ms more brings item 0.
    clock->advance(80);
    EXPECT_EQ(shown(), QList<int> { 2 });
    clock->advance(999);
    EXPECT_EQ(shown(), QList<int> { 2 });
    clock->advance(1);
    EXPECT_EQ(shown(), QList<int> { 0 });
}

TEST_F(Show, PreviousAndNext)
{
    photos(8);
    show->start();
    show->next(0);
    EXPECT_EQ(shown(), QList<int> { 1 });
    show->prev(0);
    show->prev(0);
    // Back from the first item wraps to the last.
    EXPECT_EQ(shown(), QList<int> { 7 });
    show->stop(QStringLiteral("test"));

    grid(2, 2);
    show->start();
    clock->advance(2000);
    ASSERT_EQ(show->activeTileIndex.get(), QList<int> { 3 });
    // In a grid, going back only moves the marker and leaves the tiles as they are. Going forward
    // moves the marker to tile 3 and puts the next item of the order, 4, there.
    show->prev(0);
    EXPECT_EQ(show->activeTileIndex.get(), QList<int> { 2 });
    EXPECT_EQ(shown(), (QList<int> { 0, 1, 2, 3 }));
    show->next(0);
    EXPECT_EQ(show->activeTileIndex.get(), QList<int> { 3 });
    EXPECT_EQ(shown(), (QList<int> { 0, 1, 2, 4 }));
    // A viewport that does not exist is ignored.
    show->next(5);
    EXPECT_EQ(shown(), (QList<int> { 0, 1, 2, 4 }));
}

TEST_F(Show, TheNextCommandWrapsInsideItsViewport)
{
    photos(12);
    grid(2, 2);
    // Two viewports of 2 by 2 make 8 tiles, numbered through: 0 to 3 belong to viewport 0 and 4 to
    // 7 to viewport 1. At 500 ms each they take 4000 ms to fill.
    show->start(std::nullopt, 2);
    ASSERT_EQ(show->tiles->size(), 8);
    clock->advance(4000);
    ASSERT_EQ(show->activeTileIndex.get(), (QList<int> { 3, 7 }));
    // From tile 7 the marker wraps to 4, the first tile of its own viewport, not to 0. That tile
    // takes item 8, the first one not shown yet.
    show->next(1);
    EXPECT_EQ(show->activeTileIndex.get(), (QList<int> { 3, 4 }));
    EXPECT_EQ(shown().at(4), 8);
}

TEST_F(Show, ScopeStepsUpToFullScreen)
{
    photos(1);
    // Before the start there is no show to enlarge, so the scope stays at pane.
    show->stepScopeUp();
    EXPECT_EQ(show->scope.get(), SlideshowScope::pane);
    show->start();
    const QList<SlideshowScope> expected { SlideshowScope::window, SlideshowScope::fullScreen,
        SlideshowScope::fullScreen };
    for (SlideshowScope s : expected) {
        show->stepScopeUp();
        EXPECT_EQ(show->scope.get(), s);
    }
}

TEST_F(Show, KeysRateAndLabelOnlyWhereTheTileIsClear)
{
    photos(6);
    show->start();
    EXPECT_TRUE(show->handleKey(Qt::Key_2, {}, QStringLiteral("2"), false));
    EXPECT_EQ(library.item(items[0].id())->label(), LabelColor::green);
    EXPECT_TRUE(show->handleKey(Qt::Key_0, {}, QStringLiteral("0"), false));
    EXPECT_EQ(library.item(items[0].id())->label(), std::nullopt);
    show->stop(QStringLiteral("test"));

    grid(2, 2);
    show->start();
    clock->advance(2000);
    // While a grid plays, the key is taken but rates nothing. Paused, the same key rates the item
    // in the active tile, 3.
    EXPECT_TRUE(show->handleKey(Qt::Key_3, Qt::AltModifier, {}, false));
    EXPECT_EQ(library.effectiveRating(*library.item(items[3].id())).value_or(0), 0);
    show->setPaused(true);
    EXPECT_TRUE(show->handleKey(Qt::Key_3, Qt::AltModifier, {}, false));
    EXPECT_EQ(library.effectiveRating(*library.item(items[3].id())), 3);
    // A digit that is no rating is not taken, so the caller learns that the key is still free.
    EXPECT_FALSE(show->handleKey(Qt::Key_7, Qt::AltModifier, {}, false));
    EXPECT_TRUE(show->handleKey(Qt::Key_Space, {}, QStringLiteral(" "), false));
    EXPECT_FALSE(show->isPaused.get());
}

TEST_F(Show, EscapeStopsEvenDuringTheFill)
{
    photos(6);
    grid(3, 3);
    show->start();
    ASSERT_TRUE(show->isFilling.get());
    EXPECT_TRUE(show->handleKey(Qt::Key_Escape, Qt::ShiftModifier | Qt::ControlModifier, {}, false));
    EXPECT_FALSE(show->isRunning.get());
    EXPECT_FALSE(show->isFilling.get());
    // Longer than the whole 4500 ms fill of nine tiles: a fill step left behind by the stop would
    // show up as a filled tile.
    clock->advance(10000);
    EXPECT_EQ(shown().count(-1), 9);
}

TEST_F(Show, TheTickerCountsTheShownList)
{
    photos(3);
    // The first number counts from 1, so 0 means that no item is showing; item 1 gives 2 of 3.
    EXPECT_EQ(show->slideTicker(), (SlideshowController::Ticker { 0, 3 }));
    show->start(items[1].id());
    EXPECT_EQ(show->slideTicker(), (SlideshowController::Ticker { 2, 3 }));
    show->library = nullptr;
    EXPECT_EQ(show->slideTicker(), (SlideshowController::Ticker { 0, 0 }));
}

TEST_F(Show, PlayingVideosAreNotChangedByTheCadence)
{
    items = { test::picture(QStringLiteral("a.jpg")), video(QStringLiteral("b.mov")),
        test::picture(QStringLiteral("c.jpg")), test::picture(QStringLiteral("d.jpg")),
        test::picture(QStringLiteral("e.jpg")) };
    library.assets.set(items);
    auto videos = std::make_shared<FakeVideos>();
    show->videos = videos;
    grid(1, 2);
    show->start();
    clock->advance(1000);
    ASSERT_EQ(shown(), (QList<int> { 0, 1 }));
    EXPECT_EQ(videos->shown, QList<int> { 1 });
    EXPECT_EQ(show->tiles->at(1).videoState, State::playing);
    // Two periods, in which tiles 0 and 1 would normally take one change each. Tile 1 is playing,
    // so tile 0 takes item 2 and then item 3.
    clock->advance(4000);
    clock->advance(4000);
    // Tile 1 plays on; tile 0 took every change.
    EXPECT_EQ(shown(), (QList<int> { 3, 1 }));

    // Pausing pauses the player, resuming plays it.
    auto* player = static_cast<CountingPlayer*>(show->tiles->at(1).player.get());
    show->setPaused(true);
    show->setPaused(false);
    EXPECT_EQ(player->pauses, 1);
    EXPECT_EQ(player->plays, 1);

    // The drive stops answering: the video lets go and keeps its picture.
    const int tokenBefore = show->slotPlayerToken(1);
    show->driveStopped(folder.path());
    EXPECT_EQ(show->tiles->at(1).videoState, State::finished);
    EXPECT_FALSE(show->tiles->at(1).player);
    EXPECT_FALSE(show->tiles->at(1).stillImage.isNull());
    EXPECT_GT(show->slotPlayerToken(1), tokenBefore);
    EXPECT_TRUE(videos->released.contains(1));
}

TEST_F(Show, AHotterMachineStopsTheVideosThatPlayedLeast)
{
    for (int i = 0; i < 6; ++i)
        items.append(video(QStringLiteral("v%1.mov").arg(i)));
    library.assets.set(items);
    WorkTier tier;
    show->workTier = &tier;
    show->videos = std::make_shared<FakeVideos>();
    grid(2, 3);
    defaults.set(k(SlideshowPrefs::maxVideosKey), 10);
    show->start();
    clock->advance(3000);
    ASSERT_EQ(show->effectiveMaxVideos(), 10);
    // The reduced tier allows 4 videos, so two of the six must stop: tile 1 with 0.1 and tile 5
    // with 0.2. Tile 3 with 0.3 just stays in.
    const QList<double> progress { 0.6, 0.1, 0.5, 0.3, 0.9, 0.2 };
    for (int i = 0; i < 6; ++i)
        show->setSlotProgress(i, progress[i]);
    tier.publish(WorkTier::Tier::reduced, false);
    EXPECT_EQ(show->effectiveMaxVideos(), 4);
    QList<State> states;
    for (const SlideshowTileSlot& slot : show->tiles.get())
        states.append(slot.videoState);
    EXPECT_EQ(states,
        (QList<State> { State::playing, State::finished, State::playing, State::playing, State::playing,
            State::finished }));
    EXPECT_FALSE(show->tiles->at(1).stillImage.isNull());
    // Tile 4 leads with 0.9 and goes on, while even the second, tile 0 with 0.6, has to stop.
    tier.publish(WorkTier::Tier::minimal, false);
    EXPECT_EQ(show->tiles->at(4).videoState, State::playing);
    EXPECT_EQ(show->tiles->at(0).videoState, State::finished);
}

TEST_F(Show, AOneTileVideoOnAStoppedDriveMovesOn)
{
    items = { video(QStringLiteral("a.mov")), test::picture(QStringLiteral("b.jpg")) };
    library.assets.set(items);
    show->videos = std::make_shared<FakeVideos>();
    show->start();
    ASSERT_TRUE(show->tiles->at(0).player);
    // The path ends in a slash here and must match all the same. With a single tile the show goes
    // on to the next item, where a grid would keep the still picture.
    show->driveStopped(folder.path() + QStringLiteral("/"));
    EXPECT_EQ(shown(), QList<int> { 1 });
}

TEST_F(Show, ARestartRaisesEveryTokenAndRebuildsTheLook)
{
    photos(4);
    show->start();
    const int frame = show->slotFrameToken(0);
    const int player = show->slotPlayerToken(0);
    grid(2, 1);
    defaults.set(k(SlideshowPrefs::overlayJustificationKey), QStringLiteral("right"));
    // Starts again without a stop in between. The new grid and alignment are taken up here, and
    // the tokens go on rising instead of beginning again.
    show->start();
    EXPECT_EQ(show->tiles->size(), 2);
    EXPECT_GT(show->slotFrameToken(0), frame);
    EXPECT_GT(show->slotPlayerToken(0), player);
    EXPECT_EQ(show->activeOverlayAlignment.get(), Qt::AlignTrailing);
    EXPECT_EQ(show->showNumber(), 2);
}

TEST_F(Show, AStoppedShowIgnoresLateCalls)
{
    photos(3);
    show->start();
    show->stop(QStringLiteral("test"));
    // None of these calls may fill a tile, set the paused flag or arm a timer once the show has
    // ended.
    show->next(0);
    show->prev(0);
    show->advance(1, 0);
    show->setPaused(true);
    show->assetsChanged();
    EXPECT_FALSE(show->isPaused.get());
    EXPECT_EQ(shown(), QList<int> { -1 });
    EXPECT_EQ(clock->pending(), 0);
}

} // namespace
} // namespace vt
