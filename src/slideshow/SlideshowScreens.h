#pragma once

#include <QRect>

namespace vt {

// Where the windows of a show on all screens stand.
namespace SlideshowScreens {

// The window of a screen while the show is not full screen: 60% of the
// screen's available area, at most 900 × 600, centred on it.
QRect centredFrame(const QRect& available);
// Rows or columns of each screen's grid from the stored setting: 1 to 10.
int clampedGrid(qint64 stored);

} // namespace SlideshowScreens
} // namespace vt
