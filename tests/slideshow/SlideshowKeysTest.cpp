#include "slideshow/SlideshowKeys.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using Kind = SlideshowKeys::Action::Kind;

TEST(SlideshowKeys, TheKeyTable)
{
    const auto ctrl = Qt::ControlModifier;
    const auto alt = Qt::AltModifier;
    const auto shift = Qt::ShiftModifier;
    const auto pad = Qt::KeypadModifier;
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        Kind kind;
        int digit = 0;
    };
    const QList<Case> cases {
        { "Escape", Qt::Key_Escape, {}, {}, Kind::stop },
        { "Escape with modifiers", Qt::Key_Escape, ctrl | alt | shift, {}, Kind::stop },
        { "Ctrl+F", Qt::Key_F, ctrl, QStringLiteral("f"), Kind::stepScopeUp },
        { "Ctrl+Shift+F is not taken", Qt::Key_F, ctrl | shift, QStringLiteral("F"), Kind::passOn },
        { "Ctrl+Alt+F is not taken", Qt::Key_F, ctrl | alt, {}, Kind::passOn },
        { "Shift+Return", Qt::Key_Return, shift, {}, Kind::togglePanel },
        { "Return alone", Qt::Key_Return, {}, {}, Kind::passOn },
        { "keypad Enter", Qt::Key_Enter, pad, {}, Kind::togglePanel },
        { "Shift+keypad Enter", Qt::Key_Enter, pad | shift, {}, Kind::passOn },
        { "Alt+3 rates", Qt::Key_3, alt, {}, Kind::rate, 3 },
        { "Alt+keypad 0 rates", Qt::Key_0, alt | pad, {}, Kind::rate, 0 },
        { "Alt+7 passes on", Qt::Key_7, alt, {}, Kind::passOn },
        { "Alt+Shift+3 passes on", Qt::Key_3, alt | shift, {}, Kind::passOn },
        { "Ctrl+Left passes on", Qt::Key_Left, ctrl, {}, Kind::passOn },
        { "Left", Qt::Key_Left, {}, {}, Kind::previous },
        { "Up with Shift", Qt::Key_Up, shift, {}, Kind::previous },
        { "Right", Qt::Key_Right, {}, {}, Kind::next },
        { "Down", Qt::Key_Down, {}, {}, Kind::next },
        { "Space", Qt::Key_Space, {}, QStringLiteral(" "), Kind::togglePause },
        { "Shift+Space", Qt::Key_Space, shift, QStringLiteral(" "), Kind::togglePause },
        { "2 labels green", Qt::Key_2, {}, QStringLiteral("2"), Kind::label, 2 },
        { "0 clears the label", Qt::Key_0, {}, QStringLiteral("0"), Kind::label, 0 },
        { "keypad 9 with Shift", Qt::Key_9, pad | shift, QStringLiteral("9"), Kind::label, 9 },
        { "Shift+digit where the layout types digits with Shift", Qt::Key_4, shift, QStringLiteral("4"),
            Kind::label, 4 },
        { "Shift+digit that types a sign", Qt::Key_4, shift, QStringLiteral("$"), Kind::passOn },
        { "Backspace is swallowed", Qt::Key_Backspace, {}, {}, Kind::swallow },
        { "Delete is swallowed", Qt::Key_Delete, {}, {}, Kind::swallow },
        { "Ctrl+Backspace passes on", Qt::Key_Backspace, ctrl, {}, Kind::passOn },
        { "a letter passes on", Qt::Key_A, {}, QStringLiteral("a"), Kind::passOn },
    };
    for (const Case& c : cases) {
        const SlideshowKeys::Action a = SlideshowKeys::action(c.key, c.mods, c.text);
        EXPECT_EQ(a.kind, c.kind) << c.what;
        if (c.kind == Kind::rate || c.kind == Kind::label) {
            EXPECT_EQ(a.digit, c.digit) << c.what;
        }
    }
}

} // namespace
} // namespace vt
