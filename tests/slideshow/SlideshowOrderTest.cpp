#include "slideshow/SlideshowOrder.h"
#include "library/LibraryFixtures.h"
#include "platform/UserDefaults.h"
#include "slideshow/SlideshowContentPrefs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using namespace SlideshowOrder;

QList<QUuid> ids(int n)
{
    QList<QUuid> list;
    for (int i = 0; i < n; ++i)
        list.append(QUuid::createUuid());
    return list;
}

TEST(SlideshowOrder, TheCursorAvoidsItemsOnOtherTilesAndWraps)
{
    const QList<QUuid> o = ids(4);
    struct Case {
        const char* what;
        int cursor;
        int delta;
        QSet<QUuid> others;
        int expected;
    };
    const QList<Case> cases {
        { "forward", 0, 1, {}, 1 },
        { "a zero step counts as forward", 1, 0, {}, 2 },
        { "skips an item shown elsewhere", 0, 1, { o[1] }, 2 },
        { "past the end starts again", 3, 1, {}, 0 },
        { "back from the first wraps to the last", 0, -1, {}, 3 },
        { "back skips too", 0, -5, { o[3] }, 2 },
        // With every other item on screen the walk comes round to the tile's own.
        { "every other item on screen", 0, 1, { o[1], o[2], o[3] }, 0 },
        // Once round: the last candidate is taken though another tile shows it.
        { "every item on screen", 1, 1, { o[0], o[1], o[2], o[3] }, 1 },
    };
    for (const Case& c : cases) {
        Walk walk { o, c.cursor };
        stepCursor(walk, c.delta, c.others);
        EXPECT_EQ(walk.cursor, c.expected) << c.what;
        EXPECT_EQ(walk.order, o) << c.what;
    }
    Walk single { { o[0] }, 0 };
    stepCursor(single, 1, { o[0] });
    EXPECT_EQ(single.cursor, 0);
}

TEST(SlideshowOrder, APassEndReplacesTheOrderOnlyGoingForward)
{
    const QList<QUuid> o = ids(3);
    const QList<QUuid> fresh = ids(2);
    int asked = 0;
    const auto freshOrder = [&] {
        ++asked;
        return fresh;
    };
    Walk forward { o, 2 };
    stepCursor(forward, 1, {}, freshOrder);
    EXPECT_EQ(forward.order, fresh);
    EXPECT_EQ(forward.cursor, 0);
    Walk back { o, 0 };
    stepCursor(back, -1, {}, freshOrder);
    EXPECT_EQ(back.order, o);
    EXPECT_EQ(back.cursor, 2);
    EXPECT_EQ(asked, 1);
    // A reshuffle that finds nothing left leaves an empty order and cursor 0,
    // which showing a tile then takes as the end of the show.
    Walk emptied { o, 2 };
    stepCursor(emptied, 1, { o[0] }, [] { return QList<QUuid>(); });
    EXPECT_TRUE(emptied.order.isEmpty());
    EXPECT_EQ(emptied.cursor, 0);
}

TEST(SlideshowOrder, ShuffleKeepsEveryItemAndFollowsTheRandomSource)
{
    QList<QUuid> list = ids(5);
    const QList<QUuid> before = list;
    shuffle(list, [](int) { return 0; });
    // Always drawing 0 moves each last item to the front in turn.
    EXPECT_EQ(list, (QList<QUuid> { before[1], before[2], before[3], before[4], before[0] }));
    shuffle(list, systemRandom());
    EXPECT_EQ(QSet<QUuid>(list.begin(), list.end()), QSet<QUuid>(before.begin(), before.end()));
}

TEST(SlideshowOrder, FillAndCadencePeriods)
{
    const QList<QPair<int, double>> fills { { 1, 0.5 }, { 4, 0.5 }, { 9, 0.5 }, { 10, 0.5 }, { 20, 0.25 },
        { 30, 5.0 / 30 }, { 100, 0.05 } };
    for (const auto& [tiles, seconds] : fills)
        EXPECT_DOUBLE_EQ(fillInterval(tiles), seconds) << tiles;
    const QList<QPair<double, double>> cadences { { 4, 4 }, { 0, 0.08 }, { 0.05, 0.08 }, { -1, 0.08 },
        { 30, 30 }, { std::numeric_limits<double>::quiet_NaN(), 0.08 } };
    for (const auto& [duration, seconds] : cadences)
        EXPECT_DOUBLE_EQ(cadencePeriod(duration), seconds) << duration;
}

TEST(SlideshowOrder, ViewportsAndMarkers)
{
    // A 2 x 2 grid on two screens: tiles 0-3 and 4-7.
    EXPECT_EQ(perViewport(8, 2), 4);
    EXPECT_EQ(viewportOf(3, 8, 2), 0);
    EXPECT_EQ(viewportOf(4, 8, 2), 1);
    EXPECT_EQ(viewportOf(99, 8, 2), 1);
    EXPECT_EQ(viewportOf(0, 1, 0), 0);
    struct Case {
        int marker, delta, viewport, expected;
    };
    const QList<Case> cases {
        { 7, 1, 1, 4 }, // wraps inside viewport 1
        { 4, -1, 1, 7 },
        { 0, 1, 1, 5 }, // the initial 0 lies outside viewport 1
        { 0, -1, 0, 3 },
        { 2, 1, 0, 3 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(movedMarker(c.marker, c.delta, c.viewport, 4), c.expected) << c.marker << " " << c.delta;
}

TEST(SlideshowOrder, TheCadenceSkipsPlayingTiles)
{
    using State = SlideshowTileSlot::VideoState;
    QList<SlideshowTileSlot> tiles(4);
    tiles[1].videoState = State::playing;
    EXPECT_EQ(roundRobinTile(tiles, 1), 2);
    EXPECT_EQ(roundRobinTile(tiles, 3), 3);
    EXPECT_EQ(roundRobinTile(tiles, 4), 0);
    for (SlideshowTileSlot& t : tiles)
        t.videoState = State::playing;
    EXPECT_EQ(roundRobinTile(tiles, 0), std::nullopt);
    EXPECT_EQ(roundRobinTile({}, 0), std::nullopt);

    QList<SlideshowTileSlot> two(2);
    EXPECT_EQ(twinkleCandidates(two, 0), (QList<int> { 1 }));
    EXPECT_EQ(twinkleCandidates(two, std::nullopt), (QList<int> { 0, 1 }));
    two[1].videoState = State::playing;
    // The only tile left may change twice in a row.
    EXPECT_EQ(twinkleCandidates(two, 0), (QList<int> { 0 }));
    two[0].videoState = State::playing;
    EXPECT_TRUE(twinkleCandidates(two, 0).isEmpty());
}

TEST(SlideshowOrder, TheVideoCapFollowsTheSettingAndTheMachine)
{
    using Tier = WorkTier::Tier;
    struct Case {
        std::int64_t setting;
        Tier tier;
        int cap;
    };
    const QList<Case> cases { { 0, Tier::normal, 1 }, { 1, Tier::normal, 1 }, { 4, Tier::normal, 4 },
        { 40, Tier::normal, 25 }, { 40, Tier::reduced, 4 }, { 40, Tier::minimal, 1 }, { 3, Tier::reduced, 3 },
        { 10, Tier::reduced, 4 }, { 10, Tier::minimal, 1 }, { -5, Tier::minimal, 1 } };
    for (const Case& c : cases)
        EXPECT_EQ(videoCap(c.setting, c.tier), c.cap) << c.setting << " " << int(c.tier);
}

TEST(SlideshowOrder, TheVideosThatPlayedLeastStopFirst)
{
    QList<SlideshowTileSlot> tiles(7);
    for (int i = 0; i < 6; ++i)
        tiles[i].videoState = SlideshowTileSlot::VideoState::playing;
    // Tile 5 has no progress entry and counts as 0; tiles 1 and 3 tie.
    const QList<double> progress { 0.9, 0.2, 0.5, 0.2, 0.7 };
    EXPECT_EQ(videosOverCap(tiles, progress, 4), (QList<int> { 5, 1 }));
    EXPECT_EQ(videosOverCap(tiles, progress, 1), (QList<int> { 5, 1, 3, 2, 4 }));
    EXPECT_TRUE(videosOverCap(tiles, progress, 6).isEmpty());
}

TEST(SlideshowOrder, OnlyWhatAShowCanDisplayIsTaken)
{
    test::TempFolder folder;
    UserDefaults defaults(folder.file(QStringLiteral("settings.json")));
    ImageLibrary library;
    const ImageAsset photo = test::picture(QStringLiteral("a.jpg"));
    const ImageAsset clip = test::picture(QStringLiteral("b.mov"), {}, std::nullopt, MediaKind::video);
    const ImageAsset broken = test::picture(
        QStringLiteral("c.mov"), [](ExtendedMetadata& e) { e.setVideoPlayable(false); }, std::nullopt,
        MediaKind::video);
    const ImageAsset song = test::picture(QStringLiteral("d.mp3"), {}, std::nullopt, MediaKind::audio);
    const ImageAsset page = test::picture(QStringLiteral("e.pdf"), {}, std::nullopt, MediaKind::document);
    const ImageAsset bare = test::picture(QStringLiteral("f.pdf"), {}, std::nullopt, MediaKind::document);
    library.assets.set({ photo, clip, broken, song, page, bare });
    library.thumbnailStore.put(QByteArray("picture"), QStringLiteral("jpg"), page.id(), false);

    EXPECT_EQ(displayable(&library, defaults), (QList<QUuid> { photo.id(), clip.id(), page.id() }));
    SlideshowContentPrefs::setShowDocumentsAndModels(defaults, false);
    EXPECT_EQ(displayable(&library, defaults), (QList<QUuid> { photo.id(), clip.id() }));
    EXPECT_TRUE(displayable(nullptr, defaults).isEmpty());
    EXPECT_TRUE(shownListHasAudio(&library));
    library.assets.set({ photo });
    EXPECT_FALSE(shownListHasAudio(&library));
}

} // namespace
} // namespace vt
