#include "media/MediaKeys.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using Kind = MediaKeys::Action::Kind;

struct Key {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    Kind kind;
    int digit = 0;
};

TEST(MediaKeys, ThePictureViewsTable)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Key keys[] = {
        { "Ctrl+Shift+F toggles one pixel per pixel", Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, "F",
            Kind::toggleActualSize },
        { "Ctrl+=", Qt::Key_Equal, Qt::ControlModifier, "=", Kind::zoomIn },
        { "Ctrl+keypad plus", Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, "+", Kind::zoomIn },
        { "Ctrl+Shift+= types plus", Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, "+",
            Kind::zoomIn },
        { "Ctrl+-", Qt::Key_Minus, Qt::ControlModifier, "-", Kind::zoomOut },
        { "Ctrl+0 fits", Qt::Key_0, Qt::ControlModifier, "0", Kind::fit },
        { "keypad Enter renames", Qt::Key_Enter, Qt::KeypadModifier, "\r", Kind::rename },
        { "Shift+keypad Enter does not", Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier, "\r",
            Kind::notConsumed },
        { "Alt+Return renames", Qt::Key_Return, Qt::AltModifier, "\r", Kind::rename },
        { "Return alone is the window's", Qt::Key_Return, none, "\r", Kind::notConsumed },
        { "Alt+Right is consumed", Qt::Key_Right, Qt::AltModifier, "", Kind::nothing },
        { "Alt+5 rates 5", Qt::Key_5, Qt::AltModifier, "5", Kind::rating, 5 },
        { "Alt+0 rates 0", Qt::Key_0, Qt::AltModifier, "0", Kind::rating, 0 },
        { "Alt+6 is passed on", Qt::Key_6, Qt::AltModifier, "6", Kind::notConsumed },
        { "Ctrl+Down is consumed", Qt::Key_Down, Qt::ControlModifier, "", Kind::nothing },
        { "Tab cycles", Qt::Key_Tab, none, "\t", Kind::tabCycle },
        { "Ctrl+Right is passed on", Qt::Key_Right, Qt::ControlModifier, "", Kind::notConsumed },
        { "Left", Qt::Key_Left, none, "", Kind::previous },
        { "Up", Qt::Key_Up, none, "", Kind::previous },
        { "Shift+Right goes on like Right", Qt::Key_Right, Qt::ShiftModifier, "", Kind::next },
        { "Down", Qt::Key_Down, none, "", Kind::next },
        { "a digit labels", Qt::Key_3, none, "3", Kind::label, 3 },
        { "a keypad digit labels", Qt::Key_7, Qt::KeypadModifier, "7", Kind::label, 7 },
        { "Shift with a keypad digit labels", Qt::Key_2, Qt::KeypadModifier | Qt::ShiftModifier, "2",
            Kind::label, 2 },
        { "Shift+2 typing @ is passed on", Qt::Key_At, Qt::ShiftModifier, "@", Kind::notConsumed },
        { "Shift+2 typing 2 labels", Qt::Key_2, Qt::ShiftModifier, "2", Kind::label, 2 },
        { "a letter is passed on", Qt::Key_A, none, "a", Kind::notConsumed },
    };
    for (const Key& k : keys) {
        const MediaKeys::Action a = MediaKeys::pictureKey(k.key, k.modifiers, k.text);
        EXPECT_EQ(a.kind, k.kind) << k.what;
        if (k.kind == Kind::rating || k.kind == Kind::label) {
            EXPECT_EQ(a.digit, k.digit) << k.what;
        }
    }
    const MediaKeys::Action back = MediaKeys::pictureKey(Qt::Key_Backtab, Qt::ShiftModifier, QString());
    EXPECT_TRUE(back.backward);
    EXPECT_TRUE(MediaKeys::pictureKey(Qt::Key_Tab, Qt::AltModifier, QString()).section);
}

TEST(MediaKeys, ThePlayersTable)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    struct PlayerKey {
        Key key;
        bool playing;
    };
    const PlayerKey keys[] = {
        { { "Space plays and pauses", Qt::Key_Space, none, " ", Kind::togglePlay }, false },
        { { "Escape pauses a playing video", Qt::Key_Escape, none, "", Kind::pausePlayer }, true },
        { { "Escape on a paused one goes to the window", Qt::Key_Escape, none, "", Kind::notConsumed },
            false },
        { { "Alt+3 rates while playing", Qt::Key_3, Qt::AltModifier, "3", Kind::rating, 3 }, true },
        { { "Alt+7 is not taken", Qt::Key_7, Qt::AltModifier, "7", Kind::notConsumed }, true },
        { { "Ctrl+Right is not taken", Qt::Key_Right, Qt::ControlModifier, "", Kind::notConsumed }, true },
        { { "Right goes on", Qt::Key_Right, none, "", Kind::next }, true },
        { { "a digit labels", Qt::Key_4, none, "4", Kind::label, 4 }, true },
        { { "keypad Enter renames", Qt::Key_Enter, Qt::KeypadModifier, "\r", Kind::rename }, true },
    };
    for (const PlayerKey& p : keys) {
        const MediaKeys::Action a = MediaKeys::playerKey(p.key.key, p.key.modifiers, p.key.text, p.playing);
        EXPECT_EQ(a.kind, p.key.kind) << p.key.what;
        if (p.key.kind == Kind::rating || p.key.kind == Kind::label) {
            EXPECT_EQ(a.digit, p.key.digit) << p.key.what;
        }
    }
}

} // namespace
} // namespace vt
