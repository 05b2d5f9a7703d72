/*
 * Checks the arithmetic that places windows on displays, mostly with made-up screens, so the
 * expected frames can be worked out by hand. One group covers where a window opens from its saved
 * frame, its recorded display and the screens now connected. Others cover pulling back a window
 * that shows too little, stepping new windows away from taken places, and telling a frame laid out
 * by the desktop from the window's own. Only the test of connected screens asks the running
 * platform, so it allows for a screen without a name.
 */
#include "platform/WindowGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace vt {
namespace {

using WindowGeometry::Screen;

// Two displays side by side: the primary with a 25-high panel on top, and a
// second one to its right.
const Screen kPrimary { "DP-1/A1", QRectF(0, 0, 1920, 1080), QRectF(0, 25, 1920, 1055) };
const Screen kSecond { "HDMI-1/B2", QRectF(1920, 0, 2560, 1440), QRectF(1920, 0, 2560, 1440) };

TEST(WindowGeometryTest, ClampShrinksAndMovesOnlyAsFarAsNeeded)
{
    // The size is cut to the area first, then the frame is moved. At x 900 a width of 300 would
    // end at 1200, so x drops to 700; a width of 1200 is cut to 1000, which leaves only x 0. An
    // axis that already fits is left alone.
    const QRectF area(0, 0, 1000, 800);
    EXPECT_EQ(WindowGeometry::clamp(QRectF(100, 100, 300, 200), area), QRectF(100, 100, 300, 200));
    EXPECT_EQ(WindowGeometry::clamp(QRectF(900, 700, 300, 200), area), QRectF(700, 600, 300, 200));
    EXPECT_EQ(WindowGeometry::clamp(QRectF(-50, -10, 300, 200), area), QRectF(0, 0, 300, 200));
    EXPECT_EQ(WindowGeometry::clamp(QRectF(100, 100, 1200, 300), area), QRectF(0, 100, 1000, 300));
    EXPECT_EQ(WindowGeometry::clamp(QRectF(100, 100, 200, 900), area), QRectF(100, 0, 200, 800));
}

TEST(WindowGeometryTest, ReopensOnItsDisplayAfterTheDisplaysWereRearranged)
{
    // Saved on the second display while it stood at x 1920; now it stands at x -1920.
    const Screen moved { "HDMI-1/B2", QRectF(-1920, 0, 2560, 1440), QRectF(-1920, 0, 2560, 1440) };
    // It lies 100 to the right of the display's old left edge at 1920, and keeps that offset from
    // the new edge: -1920 + 100 = -1820, which is 2020 - 3840. Merely clamped, it ends against the
    // display's right edge, at x -160.
    const QRectF saved(2020, 100, 800, 600);
    EXPECT_EQ(WindowGeometry::openingFrame(
                  saved, QStringLiteral("HDMI-1/B2"), QRectF(1920, 0, 2560, 1440), { kPrimary, moved }),
        QRectF(2020 - 3840, 100, 800, 600));
    // Without a saved display frame the frame is only clamped.
    EXPECT_EQ(
        WindowGeometry::openingFrame(saved, QStringLiteral("HDMI-1/B2"), std::nullopt, { kPrimary, moved }),
        QRectF(-1920 + 2560 - 800, 100, 800, 600));
    // Larger than the display's free area: its size, at the origin on the axis that overflowed.
    EXPECT_EQ(WindowGeometry::openingFrame(QRectF(100, 300, 3000, 500), QStringLiteral("DP-1/A1"),
                  QRectF(0, 0, 1920, 1080), { kPrimary, kSecond }),
        QRectF(0, 300, 1920, 500));
}

TEST(WindowGeometryTest, DisconnectedDisplayOrNoDisplayRecorded)
{
    // The centre of the primary's free area is x 960 and y 25 + 1055 / 2 = 552.5, so the panel
    // shifts it down from the middle of the full frame. The larger window is cut to 1920 x 1055
    // and fills the area.
    const QList<Screen> screens { kPrimary, kSecond };
    // Recorded display not connected: centred on the primary's free area, reduced to fit.
    EXPECT_EQ(WindowGeometry::openingFrame(
                  QRectF(5000, 0, 800, 600), QStringLiteral("GONE"), std::nullopt, screens),
        QRectF(960 - 400, 25 + 527.5 - 300, 800, 600));
    EXPECT_EQ(WindowGeometry::openingFrame(
                  QRectF(5000, 0, 3000, 2000), QStringLiteral("GONE"), std::nullopt, screens),
        QRectF(0, 25, 1920, 1055));

    // No display recorded: kept when 60 x 40 of it shows on some screen.
    const struct {
        // What shows is measured against the free area, not the full frame. From y -235 a height
        // of 300 reaches down to 65, which is 40 below the panel's edge at 25; from -236 it is 39
        // and the frame is refused.
        QRectF saved;
        bool kept;
    } cases[] = {
        { QRectF(1860, 500, 400, 300), true }, // overlaps both
        { QRectF(-340, 500, 400, 300), true }, // exactly 60 wide on the primary
        { QRectF(-341, 500, 400, 300), false }, // 59 wide
        { QRectF(100, -275, 400, 300), false }, // 0 high inside the primary's free area
        { QRectF(100, -235, 400, 300), true }, // 40 high below the panel
        { QRectF(100, -236, 400, 300), false }, // 39 high
    };
    for (const auto& c : cases) {
        const QRectF result = WindowGeometry::openingFrame(c.saved, std::nullopt, std::nullopt, screens);
        if (c.kept) {
            EXPECT_EQ(result, c.saved) << c.saved.x() << "," << c.saved.y();
        } else {
            // A refused frame keeps its size and is centred on the primary's free area, at (760,
            // 402.5).
            EXPECT_EQ(result, QRectF(960 - 200, 552.5 - 150, 400, 300)) << c.saved.x() << "," << c.saved.y();
        }
    }
}

TEST(WindowGeometryTest, NewCatalogsAndNoScreens)
{
    // With nothing saved the window fills the first screen's free area; the list's order decides,
    // so here it is kSecond.
    EXPECT_EQ(WindowGeometry::openingFrame(std::nullopt, std::nullopt, std::nullopt, { kSecond, kPrimary }),
        kSecond.visibleFrame);
    EXPECT_EQ(WindowGeometry::openingFrame(std::nullopt, QStringLiteral("DP-1/A1"), std::nullopt, {}),
        QRectF(0, 0, 1000, 700));
    // With no screen to measure against, a saved frame comes back unchanged, however small or far
    // off.
    EXPECT_EQ(
        WindowGeometry::openingFrame(QRectF(9000, 9000, 10, 10), QStringLiteral("DP-1/A1"), std::nullopt, {}),
        QRectF(9000, 9000, 10, 10));
}

TEST(WindowGeometryTest, SnapsOnlyWindowsThatShowTooLittle)
{
    const QList<Screen> screens { kPrimary };
    // The corner that shows is 1920 - 1860 = 60 wide and 1080 - 1040 = 40 high. An empty result
    // means the window stays where it is.
    EXPECT_EQ(WindowGeometry::snappedFrame(QRectF(1860, 1040, 500, 500), screens, std::nullopt, std::nullopt),
        std::nullopt); // exactly 60 x 40
    const auto moved
        = WindowGeometry::snappedFrame(QRectF(1860, 1041, 500, 500), screens, std::nullopt, std::nullopt);
    ASSERT_TRUE(moved.has_value()); // 60 x 39
    // Once it has to move, the whole window is brought in, not just the required corner: 1920 -
    // 500 = 1420 and 1080 - 500 = 580.
    EXPECT_EQ(*moved, QRectF(1420, 580, 500, 500));

    // Wholly outside: onto its own screen, else the main screen, else the first.
    const QRectF away(-5000, -5000, 300, 200);
    EXPECT_EQ(WindowGeometry::snappedFrame(away, screens, kSecond.visibleFrame, kPrimary.visibleFrame),
        QRectF(1920, 0, 300, 200));
    EXPECT_EQ(WindowGeometry::snappedFrame(away, screens, std::nullopt, kSecond.visibleFrame),
        QRectF(1920, 0, 300, 200));
    EXPECT_EQ(
        WindowGeometry::snappedFrame(away, screens, std::nullopt, std::nullopt), QRectF(0, 25, 300, 200));
    // Without screens there is nowhere to move to, so even a window far outside is left alone.
    EXPECT_EQ(WindowGeometry::snappedFrame(away, {}, std::nullopt, std::nullopt), std::nullopt);
}

TEST(WindowGeometryTest, CascadedWindowsStayInsideTheFreeArea)
{
    const QRect area(0, 30, 1600, 940); // a panel above
    // The inner lambda copies the list, because the parameter is gone once takenAt returns.
    const auto takenAt
        = [](QList<QPoint> places) { return [places](const QPoint& at) { return places.contains(at); }; };
    struct Case {
        const char* name;
        QRect frame;
        QSize minimum;
        QList<QPoint> taken;
        QRect placed;
    };
    // Each step goes 24 right and 24 down, and the frame shrinks to end inside the area: from (24,
    // 54) to the edges at 1600 and 970 leaves 1576 x 916. With a minimum height of 930 it would
    // end at 984, so y goes back to 970 - 930 = 40. A minimum of 2000 yields to the area's 940.
    const QList<Case> cases {
        { "free place", QRect(100, 100, 800, 600), {}, {}, QRect(100, 100, 800, 600) },
        { "too large and too low", QRect(0, 500, 2000, 1200), {}, {}, area },
        { "one step, narrowed", area, {}, { area.topLeft() }, QRect(24, 54, 1576, 916) },
        { "two steps", area, {}, { area.topLeft(), QPoint(24, 54) }, QRect(48, 78, 1552, 892) },
        // A window that cannot be that small moves up instead of reaching below.
        { "minimum taller than the step leaves", area, QSize(500, 930), { area.topLeft() },
            QRect(24, 40, 1576, 930) },
        { "minimum as tall as the area", area, QSize(500, 940), { area.topLeft() },
            QRect(24, 30, 1576, 940) },
        { "minimum taller than the area", QRect(0, 30, 800, 600), QSize(500, 2000), {},
            QRect(0, 30, 800, 940) },
    };
    for (const Case& c : cases) {
        const QRect placed = WindowGeometry::cascadedFrame(c.frame, area, c.minimum, takenAt(c.taken));
        EXPECT_EQ(placed, c.placed) << c.name;
        EXPECT_TRUE(area.contains(placed)) << c.name;
        // Compares corners only: a window may cover another as long as their top left points
        // differ.
        EXPECT_FALSE(c.taken.contains(placed.topLeft())) << c.name;
    }
    // Without an area the frame only steps.
    EXPECT_EQ(WindowGeometry::cascadedFrame(QRect(0, 0, 10, 10), QRect(), {}, takenAt({ QPoint(0, 0) })),
        QRect(24, 24, 10, 10));
}

TEST(WindowGeometryTest, StoredFramesAreFourNumbers)
{
    EXPECT_EQ(WindowGeometry::frameFromNumbers({ 1, 2, 3, 4 }), QRectF(1, 2, 3, 4));
    EXPECT_EQ(WindowGeometry::frameFromNumbers({ 1, 2, 3 }), std::nullopt);
    EXPECT_EQ(WindowGeometry::frameFromNumbers({ 1, 2, 3, 4, 5 }), std::nullopt);
    EXPECT_EQ(WindowGeometry::numbersFromFrame(QRectF(1.5, 2, 3, 4)), (QList<double> { 1.5, 2, 3, 4 }));
}

TEST(WindowGeometryTest, ConnectedScreensHaveIdentifiersThatFindThemAgain)
{
    const QList<Screen> screens = WindowGeometry::screens();
    ASSERT_FALSE(screens.isEmpty());
    QScreen* primary = QGuiApplication::primaryScreen();
    // The primary screen comes first in the list, which matters where a choice falls back to the
    // first screen.
    EXPECT_EQ(screens.first().frame, QRectF(primary->geometry()));
    const auto display = WindowGeometry::display(primary);
    if (primary->name().isEmpty()) {
        // A screen without a name (the offscreen platform) cannot be recorded.
        EXPECT_FALSE(display.has_value());
        EXPECT_TRUE(WindowGeometry::displayID(primary).isEmpty());
    } else {
        ASSERT_TRUE(display.has_value());
        EXPECT_EQ(display->uuid, WindowGeometry::displayID(primary));
        EXPECT_EQ(display->name, primary->name());
        EXPECT_TRUE(WindowGeometry::screen(display->uuid, screens).has_value());
    }
    // An empty identifier must match nothing, since a screen without a name has an empty one too.
    EXPECT_FALSE(WindowGeometry::screen(QString(), screens).has_value());
    EXPECT_FALSE(WindowGeometry::display(nullptr).has_value());
}

TEST(WindowGeometryTest, FramesTheDesktopLaidOutAreNotTheWindowsOwn)
{
    const QRectF area(0, 0, 1600, 1000);
    struct Case {
        QRectF frame;
        QRectF area;
        bool maximized;
        bool laidOut;
        const char* what;
    };
    // One axis within 48 of the area's extent is enough. A width of 1551 is 49 short of 1600 and
    // does not count, while a height of 952 is 48 short of 1000 and does. The maximized flag
    // decides regardless of the frame, and without an area a frame that is not maximized counts as
    // the window's own.
    const Case cases[] = {
        { { 200, 100, 800, 600 }, area, false, false, "a floating window" },
        { { 200, 100, 800, 600 }, area, true, true, "maximised or full screen, whatever its frame" },
        { { 0, 0, 796, 973 }, area, false, true,
            "tiled beside another: down the whole area but for a title bar" },
        { { 0, 0, 1600, 480 }, area, false, true, "tiled above another: across the whole area" },
        { { 0, 0, 1600, 1000 }, area, false, true, "filling the area" },
        { { 100, 50, 1551, 900 }, area, false, false, "49 short of the width and 100 of the height" },
        { { 100, 0, 700, 952 }, area, false, true, "48 short of the height" },
        { { 0, 0, 796, 973 }, QRectF(), false, false, "no area known" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowGeometry::laidOutByDesktop(c.frame, c.area, c.maximized), c.laidOut) << c.what;
}

} // namespace
} // namespace vt
