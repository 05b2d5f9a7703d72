#pragma once

#include <QRectF>

namespace vt {

// The audio plate's layout, in the plate's own coordinates with y growing
// downwards: the artwork above, a control bar of at most 560 wide at the
// bottom, and the bar's button, slider and time text. A video's floating bar
// is placed the same way and has the mute button and the volume slider at its
// end.
namespace AudioPlateLayout {

inline constexpr double kBarHeight = 36;

QRectF barFrame(double width, double height);
QRectF pictureFrame(double width, double height);

struct BarParts {
    QRectF button;
    QRectF slider;
    QRectF label;
    // Empty without sound controls.
    QRectF mute;
    QRectF volume;
};
BarParts barParts(double width, double height, bool soundControls = false);

} // namespace AudioPlateLayout
} // namespace vt
