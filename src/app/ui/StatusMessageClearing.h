#pragma once

#include "platform/Published.h"

#include <QDateTime>

namespace vt {

class ZoomKeyMainMenu;

// Removes the transient action message from a catalog window's status line as
// soon as the user does something else there: clicks, types or chooses a menu
// command. Main thread.
namespace StatusMessageClearing {

// Installs the event monitor once.
void install();
bool isInstalled();

// Any command chosen from `menu` clears the message of the catalog in front,
// while the subscription lives.
Subscription followCommands(ZoomKeyMainMenu& menu);

// What the decision about one event needs to know.
struct EventFacts {
    bool keyDown = false; // else a mouse-down
    bool hasCatalog = false;
    bool belongsToKeyWindow = false;
    bool cyclesWindows = false; // Command with the key left of 1
    bool applicationActive = false;
    double secondsSinceActivation = 0;
};

// A key clears the message unless it cycles windows; a click clears it when it
// belongs to the key window and comes at least 0.6 s after activation.
bool clears(const EventFacts& facts);

} // namespace StatusMessageClearing
} // namespace vt
