#include "grid/GridDrag.h"

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::GridDrag;

TEST(GridDragTest, AClickMovesFourPointsAtMost)
{
    const QList<std::pair<QPoint, bool>> cases { { QPoint(0, 0), true }, { QPoint(4, 0), true },
        { QPoint(0, -4), true }, { QPoint(5, 0), false }, { QPoint(3, 3), false }, // 4.24
        { QPoint(2, 3), true }, { QPoint(-3, -2), true } };
    for (const auto& [moved, click] : cases)
        EXPECT_EQ(withinClick(moved), click) << moved.x() << "," << moved.y();
}

TEST(GridDragTest, LeavingTheWindow)
{
    const QRect window(100, 100, 400, 300); // right 499, bottom 399
    const QRect screen(0, 0, 1920, 1080); // right 1919, bottom 1079
    struct Case {
        QPoint global;
        std::optional<QRect> window;
        std::optional<QRect> screen;
        bool leaves;
    };
    const QList<Case> cases {
        { { 300, 200 }, window, screen, false },
        { { 76, 200 }, window, screen, false }, // 24 outside: still inside the grown area
        { { 75, 200 }, window, screen, true },
        { { 523, 200 }, window, screen, false },
        { { 524, 200 }, window, screen, true },
        { { 300, 423 }, window, screen, false },
        { { 300, 424 }, window, screen, true },
        // Near the screen's edge, even inside the window's area.
        { { 2, 500 }, QRect(0, 0, 1920, 1080), screen, true },
        { { 3, 500 }, QRect(0, 0, 1920, 1080), screen, false },
        { { 1917, 500 }, QRect(0, 0, 1920, 1080), screen, true },
        { { 500, 1077 }, QRect(0, 0, 1920, 1080), screen, true },
        { { 500, 1076 }, QRect(0, 0, 1920, 1080), screen, false },
        // Without a window or screen, only what is known counts.
        { { 75, 200 }, std::nullopt, screen, false },
        { { 2, 500 }, std::nullopt, std::nullopt, false },
        { { 75, 200 }, window, std::nullopt, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(leavesWindow(c.global, c.window, c.screen), c.leaves)
            << c.global.x() << "," << c.global.y();
}

TEST(GridDragTest, WhatADropOffers)
{
    const QList<QUrl> files { QUrl::fromLocalFile(QStringLiteral("/a/1.jpg")),
        QUrl::fromLocalFile(QStringLiteral("/a/2.jpg")) };
    const QList<QUrl> mixed { QUrl::fromLocalFile(QStringLiteral("/a/1.jpg")),
        QUrl(QStringLiteral("https://example.org/2.jpg")) };
    struct Case {
        const char* name;
        bool own;
        bool tiles;
        bool alt;
        QList<QUrl> urls;
        Qt::DropAction action;
    };
    const QList<Case> cases {
        { "own drag", true, false, false, files, Qt::IgnoreAction },
        { "own tiles", true, true, false, files, Qt::IgnoreAction },
        { "tiles of another catalog", false, true, false, {}, Qt::MoveAction },
        { "tiles with Alt", false, true, true, {}, Qt::CopyAction },
        { "local files", false, false, false, files, Qt::CopyAction },
        { "local files with Alt", false, false, true, files, Qt::CopyAction },
        { "a web address among them", false, false, false, mixed, Qt::IgnoreAction },
        { "no files", false, false, false, {}, Qt::IgnoreAction },
    };
    for (const Case& c : cases)
        EXPECT_EQ(dropAction(c.own, c.tiles, c.alt, c.urls), c.action) << c.name;
}
