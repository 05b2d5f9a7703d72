/*
 * Steps MapKeyHold through key presses on a fake clock, so its 0.4 s wait passes by hand and no
 * test sleeps. The first test checks the answer to single presses, the second follows a hold from
 * a repeated arrow to its end by time, key release or window resign. The last test stands apart:
 * it reads window frames saved as text and writes one back.
 */
#include "FakeMapClock.h"

#include "map/MapKeyHold.h"
#include "map/MapWindowFrame.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using Key = MapKeyHold::Key;

MapKeyHold::Press arrow(bool repeat, Key key = Key::right)
{
    MapKeyHold::Press p;
    p.key = key;
    p.repeat = repeat;
    p.hasFollowed = true;
    return p;
}

TEST(MapKeyHoldTest, WhichKeysAreForwardedAndConsumed)
{
    auto clock = std::make_shared<test::FakeMapClock>();
    MapKeyHold hold(clock);
    int asked = 0;
    // Both callbacks count their calls, so a case can tell a press that never reached the catalog
    // from one the catalog declined.
    const auto moved = [&]() -> std::optional<QString> {
        ++asked;
        return QStringLiteral("grid: b.jpg");
    };
    const auto declined = [&]() -> std::optional<QString> {
        ++asked;
        return std::nullopt;
    };
    struct Case {
        const char* what;
        MapKeyHold::Press press;
        bool catalogActs;
        bool consumed;
        int asked;
    };
    MapKeyHold::Press cmd = arrow(false);
    cmd.refusingModifiers = true;
    MapKeyHold::Press typing = arrow(false);
    typing.textEditing = true;
    MapKeyHold::Press orphanArrow = arrow(false);
    orphanArrow.hasFollowed = false;
    MapKeyHold::Press orphanSpace = orphanArrow;
    orphanSpace.key = Key::space;
    MapKeyHold::Press space = arrow(false, Key::space);
    MapKeyHold::Press other = arrow(false, Key::other);
    // Every case but the declined one offers a catalog that would act, so a count of 0 shows the
    // press was settled without asking it.
    const Case cases[] = {
        { "an arrow the catalog acts on", arrow(false), true, true, 1 },
        { "an arrow the catalog declines", arrow(false), false, false, 1 },
        { "Ctrl or Alt with an arrow", cmd, true, false, 0 },
        { "text editing in the map window", typing, true, false, 0 },
        { "an arrow without a followed catalog", orphanArrow, true, true, 0 },
        { "space without a followed catalog", orphanSpace, true, false, 0 },
        { "space the catalog acts on", space, true, true, 1 },
        { "any other key", other, true, false, 0 },
    };
    for (const Case& c : cases) {
        asked = 0;
        EXPECT_EQ(
            hold.keyDown(c.press, c.catalogActs ? std::function(moved) : std::function(declined)), c.consumed)
            << c.what;
        EXPECT_EQ(asked, c.asked) << c.what;
        EXPECT_FALSE(hold.holdsMapUpdates()) << c.what;
    }
}

TEST(MapKeyHoldTest, ARepeatingArrowHoldsTheMapUntilItStopsOrIsReleased)
{
    auto clock = std::make_shared<test::FakeMapClock>();
    MapKeyHold hold(clock);
    int caughtUp = 0;
    hold.catchUpMap = [&] { ++caughtUp; };
    const auto note = [](const char* text) {
        return [text]() -> std::optional<QString> { return QString::fromLatin1(text); };
    };

    EXPECT_TRUE(hold.keyDown(arrow(false), note("grid: a.jpg")));
    EXPECT_FALSE(hold.holdsMapUpdates());
    // Repeats that move something start and extend the hold.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(hold.keyDown(arrow(true), note("grid: b.jpg")));
        EXPECT_TRUE(hold.holdsMapUpdates());
        // Five steps of 300 ms make 1.5 s, far beyond 0.4 s: the hold lasts only because each
        // moving repeat starts the wait again.
        clock->advance(300);
    }
    EXPECT_EQ(caughtUp, 0);
    // A repeat at the end of the catalog does not extend it: 0.4 s after the last move, it ends.
    EXPECT_TRUE(hold.keyDown(arrow(true), note("grid: no move (at the end)")));
    // The loop let 300 ms pass after its last moving repeat, so 100 more make up the 400. Had the
    // repeat at the end restarted the wait, 300 ms would still be left.
    clock->advance(100);
    EXPECT_FALSE(hold.holdsMapUpdates());
    EXPECT_EQ(caughtUp, 1);

    // A repeat the catalog refused never starts a hold.
    EXPECT_TRUE(hold.keyDown(arrow(true), note("nothing (a dialog is open in the catalog window)")));
    EXPECT_FALSE(hold.holdsMapUpdates());

    // The key going up ends the hold at once; so does the window resigning.
    hold.keyDown(arrow(true), note("grid: c.jpg"));
    hold.arrowKeyUp();
    EXPECT_FALSE(hold.holdsMapUpdates());
    EXPECT_EQ(caughtUp, 2);
    hold.keyDown(arrow(true), note("grid: d.jpg"));
    hold.resignKey();
    EXPECT_EQ(caughtUp, 3);
    // Nothing is held: the key's release and the timer change nothing more.
    hold.arrowKeyUp();
    // A full second is longer than the wait, so a timer left by the ended holds would fire here
    // and raise the count.
    clock->advance(1000);
    EXPECT_EQ(caughtUp, 3);
    EXPECT_EQ(clock->pending(), 0);
}

TEST(MapWindowFrameTest, ASavedFrameNeedsFourNumbersAndASize)
{
    EXPECT_EQ(
        MapWindowFrame::parse(QStringLiteral("100 200 520 440 0 0 1600 1000")), QRectF(100, 200, 520, 440));
    // A word that is no number is skipped, and the four numbers around it still count.
    EXPECT_EQ(MapWindowFrame::parse(QStringLiteral("  100  x 200 520 440")), QRectF(100, 200, 520, 440));
    EXPECT_FALSE(MapWindowFrame::parse(QStringLiteral("100 200 0 440 0 0 1600 1000")));
    EXPECT_FALSE(MapWindowFrame::parse(QStringLiteral("100 200 520")));
    EXPECT_FALSE(MapWindowFrame::parse(QStringLiteral("100 200 inf 440")));
    EXPECT_FALSE(MapWindowFrame::parse(std::nullopt));
    const QRectF frame(10, 20, 600, 500);
    EXPECT_EQ(MapWindowFrame::parse(MapWindowFrame::text(frame, QRectF(0, 0, 1920, 1080))), frame);
}

} // namespace
} // namespace vt
