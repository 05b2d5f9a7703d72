#pragma once

#include <QString>
#include <Qt>

namespace vt {

// What a key does while a show runs. Ctrl stands for the command key, Alt
// for the option key and Meta for the control key.
namespace SlideshowKeys {

struct Action {
    enum class Kind {
        passOn, // the key reaches the window as usual
        swallow, // consumed without effect (Delete keys)
        stop, // Escape, whatever the modifiers
        stepScopeUp, // Ctrl+F: pane, window, full screen
        togglePanel, // Shift+Return or keypad Enter: the settings panel
        rate, // Alt with a digit 0 to 5
        previous, // Left or Up
        next, // Right or Down
        togglePause, // Space
        label, // a digit alone
    };
    Kind kind = Kind::passOn;
    int digit = 0;
    bool operator==(const Action&) const = default;
};

// `text` is what the key types; the keypad modifier marks keypad keys.
Action action(int key, Qt::KeyboardModifiers modifiers, const QString& text);

} // namespace SlideshowKeys
} // namespace vt
