#pragma once

#include "grid/GridGeometry.h"

#include <QString>
#include <Qt>

#include <optional>

namespace vt {

// What a key pressed in the thumbnail grid does. Ctrl stands for the command
// key and Alt for the option key of the key table.
namespace GridKeys {

struct Action {
    enum class Kind {
        notConsumed, // the standard handling runs
        nothing, // consumed without effect
        tabCycle,
        extend, // Shift with an arrow
        rename, // Return or Enter
        moveToTrash,
        removeFromCatalog,
        page,
        move, // arrows
        rating, // Alt with a digit
        label, // a digit alone
    };
    Kind kind = Kind::notConsumed;
    GridGeometry::ArrowDir arrow = GridGeometry::ArrowDir::left;
    GridGeometry::PageDir page = GridGeometry::PageDir::pageDown;
    int digit = 0;
    bool backward = false;
    bool section = false;
};

// `hasSelection` decides whether a digit alone is consumed.
Action decide(int key, Qt::KeyboardModifiers modifiers, const QString& text, bool hasSelection);

// The digit of a digit key, main row or keypad; none for any other key.
std::optional<int> digitOf(int key);

} // namespace GridKeys
} // namespace vt
