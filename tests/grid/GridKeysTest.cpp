#include "grid/GridKeys.h"

#include <gtest/gtest.h>

using namespace vt;
using Kind = GridKeys::Action::Kind;

TEST(GridKeysTest, KeyTable)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        bool selection;
        Kind kind;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const QList<Case> cases {
        { Qt::Key_Left, Qt::AltModifier, {}, true, Kind::nothing },
        { Qt::Key_Up, Qt::AltModifier, {}, true, Kind::move },
        { Qt::Key_Tab, none, {}, true, Kind::tabCycle },
        { Qt::Key_Tab, Qt::ControlModifier, {}, true, Kind::notConsumed },
        { Qt::Key_Right, Qt::ShiftModifier, {}, true, Kind::extend },
        { Qt::Key_Down, Qt::ControlModifier, {}, true, Kind::nothing },
        { Qt::Key_Left, Qt::ControlModifier, {}, true, Kind::move },
        { Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier, {}, true, Kind::move },
        { Qt::Key_Return, none, {}, true, Kind::rename },
        { Qt::Key_Return, Qt::AltModifier, {}, true, Kind::rename },
        { Qt::Key_Enter, Qt::KeypadModifier, {}, true, Kind::rename },
        { Qt::Key_Return, Qt::ShiftModifier, {}, true, Kind::notConsumed },
        { Qt::Key_Enter, Qt::KeypadModifier | Qt::AltModifier, {}, true, Kind::notConsumed },
        { Qt::Key_Backspace, Qt::ControlModifier, {}, true, Kind::moveToTrash },
        { Qt::Key_Backspace, none, {}, false, Kind::removeFromCatalog },
        { Qt::Key_PageDown, none, {}, false, Kind::page },
        { Qt::Key_Home, Qt::ShiftModifier, {}, false, Kind::page },
        { Qt::Key_3, Qt::AltModifier, QStringLiteral("3"), false, Kind::rating },
        { Qt::Key_7, Qt::AltModifier, QStringLiteral("7"), true, Kind::notConsumed },
        { Qt::Key_3, none, QStringLiteral("3"), false, Kind::notConsumed },
        { Qt::Key_3, none, QStringLiteral("3"), true, Kind::label },
        { Qt::Key_5, Qt::KeypadModifier, QStringLiteral("5"), true, Kind::label },
        { Qt::Key_5, Qt::KeypadModifier | Qt::ShiftModifier, QString(), true, Kind::label },
        { Qt::Key_5, Qt::ShiftModifier, QStringLiteral("%"), true, Kind::notConsumed },
        { Qt::Key_Escape, none, {}, true, Kind::notConsumed },
        { Qt::Key_Space, none, QStringLiteral(" "), true, Kind::notConsumed },
        { Qt::Key_A, none, QStringLiteral("a"), true, Kind::notConsumed },
        { Qt::Key_Delete, none, {}, true, Kind::notConsumed },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridKeys::decide(c.key, c.mods, c.text, c.selection).kind, c.kind)
            << std::hex << c.key << " " << int(c.mods);
    const GridKeys::Action backTab = GridKeys::decide(Qt::Key_Backtab, Qt::ShiftModifier, {}, false);
    EXPECT_TRUE(backTab.backward);
    EXPECT_EQ(GridKeys::decide(Qt::Key_Tab, Qt::AltModifier, {}, false).section, true);
    EXPECT_EQ(GridKeys::decide(Qt::Key_0, none, QStringLiteral("0"), true).digit, 0);
    EXPECT_EQ(GridKeys::decide(Qt::Key_End, none, {}, true).page, GridGeometry::PageDir::end);
}
