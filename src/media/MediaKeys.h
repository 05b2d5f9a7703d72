#pragma once

#include <QString>
#include <Qt>

#include <optional>

namespace vt {

// What a key does in the media view: the picture view's table, and the table
// of a shown player (which sees keys before the window does). Ctrl stands for
// the command key and Alt for the option key.
namespace MediaKeys {

struct Action {
    enum class Kind {
        notConsumed, // the key goes on to the standard handling
        nothing, // consumed without effect
        toggleActualSize, // Ctrl+Shift+F: one picture pixel per pixel, or fitted
        zoomIn,
        zoomOut,
        fit,
        rename,
        rating, // Alt with a digit 0 to 5
        previous,
        next,
        label, // a digit alone
        tabCycle,
        pausePlayer, // Escape on a playing player
        togglePlay, // Space on a player
    };
    Kind kind = Kind::notConsumed;
    int digit = 0;
    bool backward = false;
    bool section = false;
    bool operator==(const Action&) const = default;
};

// The digit of a digit key, main row or keypad; none for any other key.
std::optional<int> digitOf(int key);

// A key in the picture view. `text` is what the key types.
Action pictureKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);

// A key while a player is shown; `playing` when the player's rate is not 0.
// notConsumed keys reach the picture view's own table.
Action playerKey(int key, Qt::KeyboardModifiers modifiers, const QString& text, bool playing);

} // namespace MediaKeys
} // namespace vt
