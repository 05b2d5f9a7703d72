#pragma once

#include <QString>

#include <functional>
#include <memory>

class QMessageBox;

namespace vt {

class UserDefaults;

// The notice that annotations not yet written into the files travelled along
// with tiles dragged to another catalog window; until the user ticks its
// do-not-show-again box ("VT.suppressUnembeddedDragNotice").
namespace UnembeddedDragNotice {

inline constexpr const char* suppressedKey = "VT.suppressUnembeddedDragNotice";

QString message();
QString informative(bool photos, bool videos);
// Waits while a modal window is up, then shows the alert (a sheet-like window
// modal alert on the active window, else application modal).
void show(bool photos, bool videos);
// The notice a cross-window drop gives: shown after the drop's own event has returned.
void showAfterDrop(bool photos, bool videos);
std::unique_ptr<QMessageBox> makeAlert(bool photos, bool videos);
// The settings read and written; the shared ones unless a test replaces them.
UserDefaults*& settings();
// Runs the alert until it closes; exec() unless a test replaces it.
std::function<void(QMessageBox& alert)>& runAlert();

} // namespace UnembeddedDragNotice

} // namespace vt
