#pragma once

class QMessageBox;
class QRect;

namespace vt {

// Keeps every alert of the application within its screen: as an alert shows,
// its texts are cut, an ellipsis at each cut, until the alert is no taller
// than the screen's free area, so that its buttons stay on screen however long
// a text it was handed.
namespace AlertFit {

// Fits every alert shown from now on. Once per application; main thread.
void install();

// Cuts the alert's text and informative text until it fits `available`.
void fit(QMessageBox* alert, const QRect& available);

} // namespace AlertFit
} // namespace vt
