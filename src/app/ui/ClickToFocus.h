#pragma once

#include <optional>

namespace vt {

// The first click on a window that is not the key window only brings it
// forward and makes it key, instead of also acting on what lies under the
// pointer; the rest of that click (drags, the release) is swallowed too.
namespace ClickToFocus {

enum class Phase { down, up, dragged };
enum class Button { left, right, other };

struct Click {
    Phase phase = Phase::down;
    Button button = Button::left;
    const void* window = nullptr; // none: the event has no window
    bool windowHasSheet = false;
    bool isPanelOrSheet = false;
    bool applicationHasModal = false;
    bool inTitleOrToolbar = false;
    bool nearResizableEdge = false;
    bool isKeyWindow = false;
    bool canBecomeKey = true;
    bool otherWindowKeyOrInactive = false;
};

struct State {
    std::optional<Button> swallowingUntilUp;
    const void* lastSwallowedWindow = nullptr;
};

enum class Decision {
    pass,
    swallow,
    focusFirst, // make the window key; swallow only when it became key
};

Decision handle(State& state, const Click& click);
// After focusFirst: records the outcome and answers whether to swallow.
bool focused(State& state, const Click& click, bool becameKey);

// Installs the mouse monitor once.
void install();
bool isInstalled();

} // namespace ClickToFocus
} // namespace vt
