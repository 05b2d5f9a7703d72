#pragma once

#include "app/ui/ClosePrompts.h"

#include <functional>

namespace vt {

// Runs the quit: pauses every open catalog's work and asks one question about
// all busy catalogs together, then asks each catalog its close questions in
// turn, front window first, closing each as soon as it has answered. A Cancel
// ends the quit (catalogs already closed stay closed, paused work goes on);
// when all have answered the quit is approved. Main thread.
namespace QuitCoordinator {

// Told when a quit starts and when it is cancelled (the open-catalogs list
// follows a quit), before the reply.
struct Listeners {
    std::function<void()> started;
    std::function<void()> cancelled;
};

// Starts a quit with its reply (true: approved; false: cancelled); ignored
// while a quit is under way. The busy question is asked through `asker` (the
// real alert without one).
void start(
    std::function<void(bool approved)> reply, Listeners listeners = {}, ClosePrompts::Asker asker = {});
// A quit is under way: its reply has not been given yet.
bool isUnderWay();

} // namespace QuitCoordinator
} // namespace vt
