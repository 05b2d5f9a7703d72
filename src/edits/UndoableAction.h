#pragma once

#include "library/OrderSnapshot.h"

#include <QString>

#include <variant>

namespace vt {

// One catalog action that the user can take back, with what is needed to
// reverse it. The catalog keeps one in its undo slot and one in its redo slot.
struct UndoableAction {
    // A sort or a manual move of items.
    struct Reorder {
        OrderSnapshot previous;
        bool isSort = false;
        bool operator==(const Reorder&) const = default;
    };

    std::variant<Reorder> payload;

    // The title of the Undo menu item ("Undo Sort").
    QString menuTitle() const;
    // The same with "Redo " in place of "Undo ".
    QString redoMenuTitle() const;

    bool operator==(const UndoableAction&) const = default;
};

} // namespace vt
