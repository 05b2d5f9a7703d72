#pragma once

#include <QRectF>

namespace vt {

// The audio plate's layout, in the plate's own coordinates with y growing
// downwards: the artwork above, a control bar of at most 560 wide at the
// bottom, and the bar's button, slider and time text.
namespace AudioPlateLayout {

inline constexpr double kBarHeight = 36;

QRectF barFrame(double width, double height);
QRectF pictureFrame(double width, double height);

struct BarParts {
    QRectF button;
    QRectF slider;
    QRectF label;
};
BarParts barParts(double width, double height);

} // namespace AudioPlateLayout
} // namespace vt
