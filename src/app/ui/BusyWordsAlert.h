#pragma once

#include "app/BusyWords.h"

#include <memory>

class QMessageBox;
class QObject;

namespace vt::BusyWords {

// The alert of the busy question: warning style, buttons keep, save (when
// present) and stop, the first the default.
std::unique_ptr<QMessageBox> alert(const Question& question);

// Makes the alert's first button answer Return and Escape; the other buttons
// lose those keys. Gives the key monitor to destroy once the alert has ended,
// or none for an alert without buttons.
std::unique_ptr<QObject> escKeeps(QMessageBox& alert);

} // namespace vt::BusyWords
