#pragma once

#include <functional>

namespace vt {

class CatalogClosing;

// The state of quitting that the rest of the application reads: whether the
// quit is approved, and the hooks through which the open-catalogs list follows
// a quit. The first request to terminate is refused and starts the quit
// questions (QuitCoordinator); once every catalog has answered, the quit is
// approved and the next request goes through. Main thread.
namespace QuitGate {

// Every catalog has answered; set once, never cleared.
bool approved();
void approve();
// Tests start each case from a quit that is not approved.
void resetApproval();

// Called when a quit starts and when it is cancelled.
std::function<void()>& onQuitStarted();
std::function<void()>& onQuitCancelled();
// How the application finally ends; the application's own quit unless replaced.
std::function<void()>& terminate();

// The application's question before it ends: yes once approved; otherwise
// starts the quit questions (unless a quit is under way) and says no.
bool shouldTerminate();
// Starts the quit questions; once approved, asks the application to
// terminate again on the next turn.
void startQuestions();
// The Quit menu item and every other request to terminate.
void quit();

// Guards every close of a catalog: allows it when nothing would be lost or the
// questions approved the loss; otherwise refuses, shows the catalog and asks
// its questions (unless they are being asked already, or a quit will ask them).
bool mayClose(CatalogClosing& closing);
bool isGuardAsking(const CatalogClosing& closing);

} // namespace QuitGate
} // namespace vt
