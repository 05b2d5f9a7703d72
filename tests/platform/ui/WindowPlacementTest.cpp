#include "platform/ui/WindowPlacement.h"

#include "platform/WindowGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace vt {
namespace {

QRect freeArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST(WindowPlacementTest, WindowFarOffTheScreensIsBroughtBack)
{
    QWidget window;
    window.setGeometry(-8000, -8000, 320, 240);
    WindowPlacement::snapOntoVisibleScreenIfNeeded(&window);
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(WindowGeometry::showsEnough(QRectF(window.geometry()), QRectF(free)));

    QWidget visible;
    visible.setGeometry(free.x() + 10, free.y() + 10, 200, 100);
    WindowPlacement::snapOntoVisibleScreenIfNeeded(&visible);
    EXPECT_EQ(visible.geometry(), QRect(free.x() + 10, free.y() + 10, 200, 100));
}

TEST(WindowPlacementTest, AWindowNeverStandsLargerThanItsScreen)
{
    const QRect free = freeArea();
    // Larger than the screen each way, its title bar not framed yet: the
    // inside leaves room for one above it.
    QWidget large;
    large.setGeometry(free.x(), free.y(), free.width() + 300, free.height() + 200);
    WindowPlacement::fitOntoScreen(&large);
    const int room = int(WindowGeometry::kDesktopFrameRoom);
    EXPECT_EQ(large.geometry(), QRect(free.x(), free.y() + room, free.width(), free.height() - room));

    // Reaching past the screen's edge: moved back only as far as needed, its size kept.
    QWidget past;
    past.setGeometry(free.right() - 100, free.y() + 100 + room, 300, 200);
    WindowPlacement::fitOntoScreen(&past);
    EXPECT_EQ(past.geometry(), QRect(free.right() + 1 - 300, free.y() + 100 + room, 300, 200));

    // One that fits stays where it is.
    QWidget fits;
    const QRect inside(free.x() + 20, free.y() + 20 + room, 300, 200);
    fits.setGeometry(inside);
    WindowPlacement::fitOntoScreen(&fits);
    EXPECT_EQ(fits.geometry(), inside);
}

TEST(WindowPlacementTest, OnlyAFloatingWindowsFrameIsItsOwn)
{
    const QRect free = freeArea();
    QWidget window;
    const QRect floating(free.x() + 20, free.y() + 20, free.width() / 2, free.height() / 2);
    window.setGeometry(floating);
    EXPECT_FALSE(WindowPlacement::ownFrame(&window)) << "hidden";
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.setGeometry(floating);
    EXPECT_EQ(WindowPlacement::ownFrame(&window), window.geometry());
    // Down the whole free area, as a tiling desktop lays out a window beside another.
    window.setGeometry(free.x(), free.y(), free.width() / 2, free.height() - 20);
    EXPECT_FALSE(WindowPlacement::ownFrame(&window)) << "tiled";
    window.setGeometry(floating);
    window.showMaximized();
    EXPECT_FALSE(WindowPlacement::ownFrame(&window)) << "maximised";
}

} // namespace
} // namespace vt
