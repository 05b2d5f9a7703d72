#pragma once

#include <QString>

class QWidget;

namespace vt {

struct AcknowledgedComponent;

// One window per acknowledged component with its licence text, made on first
// use and kept for the run; closing only hides it. Main thread.
namespace LicenseWindow {

// Shows the component's window; false (nothing shown) for an unknown id.
bool show(const QString& id);
// The window made for the id, if any.
QWidget* existing(const QString& id);
QWidget* make(const AcknowledgedComponent& component);

} // namespace LicenseWindow
} // namespace vt
