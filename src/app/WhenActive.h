#pragma once

#include <QMetaObject>

#include <functional>
#include <vector>

namespace vt {

// Holds work that shows an alert until the application is active, so that no
// alert pops up over another application; asks once for the user's attention.
// Main thread only.
namespace WhenActive {

// Whether the application is active now; no application counts as not active.
bool applicationIsActive();

// Runs the work now when `isActive` says the application is active (the
// callers hand applicationIsActive); otherwise holds it.
void run(const std::function<bool()>& isActive, std::function<void()> work);

// Releases the held work, in the order it arrived, on the next turn.
void becameActive();

// How many pieces of work are held, and whether an observer waits.
int waitingCount();
bool isObserving();

} // namespace WhenActive
} // namespace vt
