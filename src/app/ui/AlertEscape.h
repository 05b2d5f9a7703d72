#pragma once

#include <memory>

class QAbstractButton;
class QMessageBox;
class QObject;

namespace vt {

// Makes a chosen alert button answer the Escape key while the alert shows: an
// Escape typed in the alert's window, or in the window a sheet-like alert
// belongs to, presses the button. Destroying the returned monitor ends it;
// callers do so as soon as the alert has ended.
namespace AlertEscape {

std::unique_ptr<QObject> clicks(QAbstractButton* button, QMessageBox* alert);

} // namespace AlertEscape
} // namespace vt
