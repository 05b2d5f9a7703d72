#pragma once

#include "platform/UserDefaults.h"

#include <QString>

#include <functional>
#include <memory>

class QMessageBox;

namespace vt {

// The notice that annotations not yet written into the files travelled along
// with tiles dragged to another catalog window; until the user ticks its
// do-not-show-again box ("VT.suppressUnembeddedDragNotice").
namespace UnembeddedDragNotice {

inline constexpr const char* suppressedKey = "VT.suppressUnembeddedDragNotice";

QString message();
QString informative(bool photos, bool videos);
// Runs the alert until it closes: exec().
void runModal(QMessageBox& alert);

// Where the notice keeps its box and how its alert runs: the shared settings
// and exec() unless the caller hands its own.
struct Presenting {
    UserDefaults* settings = &UserDefaults::shared();
    std::function<void(QMessageBox& alert)> runAlert = &runModal;
};

// Waits while a modal window is up, then shows the alert (a sheet-like window
// modal alert on the active window, else application modal).
void show(bool photos, bool videos, const Presenting& presenting = {});
// The notice a cross-window drop gives: shown after the drop's own event has returned.
void showAfterDrop(bool photos, bool videos);
std::unique_ptr<QMessageBox> makeAlert(bool photos, bool videos);

} // namespace UnembeddedDragNotice

} // namespace vt
