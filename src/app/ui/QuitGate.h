#pragma once

#include "app/ui/QuitCoordinator.h"

#include <functional>

namespace vt {

class CatalogClosing;

// The state of quitting that the rest of the application reads: whether the
// quit is approved. The first request to terminate is refused and starts the
// quit questions (QuitCoordinator); once every catalog has answered, the quit
// is approved and the next request goes through. Main thread.
namespace QuitGate {

// Who follows a quit and how the application finally ends; the application's
// delegate holds its own and hands them to every call that starts a quit.
struct Hooks {
    QuitCoordinator::Listeners listeners;
    // How the application finally ends; unset, the application's own exit.
    std::function<void()> terminate;
    // Asks the quit's own busy question; empty shows the real alert.
    ClosePrompts::Asker asker;
};

// Every catalog has answered; set once, never cleared.
bool approved();
void approve();
// Tests start each case from a quit that is not approved, not ending by a signal.
void resetApproval();

// A termination signal came: the application ends soon whatever is asked,
// and nothing may wait for the user (no save panel: see CatalogClosing).
void endBySignal();
bool endingBySignal();

// The application's question before it ends: yes once approved; otherwise
// starts the quit questions (unless a quit is under way) and says no.
bool shouldTerminate(const Hooks& hooks);
// Starts the quit questions; once approved, asks the application to
// terminate again on the next turn.
void startQuestions(const Hooks& hooks);
// The Quit menu item and every other request to terminate.
void quit(const Hooks& hooks);

// Guards every close of a catalog: allows it when nothing would be lost or the
// questions approved the loss; otherwise refuses, shows the catalog and asks
// its questions (unless they are being asked already, or a quit will ask them).
bool mayClose(CatalogClosing& closing);
bool isGuardAsking(const CatalogClosing& closing);

} // namespace QuitGate
} // namespace vt
