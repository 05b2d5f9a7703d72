/*
 * Computes the centred window frame for a screen and limits the stored grid size before it is
 * narrowed to int.
 */
#include "slideshow/SlideshowScreens.h"

#include <algorithm>
#include <cmath>

namespace vt::SlideshowScreens {

QRect centredFrame(const QRect& available)
{
    // For 1920 × 1080 from the origin, 1152 × 648 is cut to 900 × 600, placed at 510, 240.
    const int w = int(std::lround(std::min(0.6 * available.width(), 900.0)));
    const int h = int(std::lround(std::min(0.6 * available.height(), 600.0)));
    const QPointF centre = QRectF(available).center();
    return QRect(int(std::lround(centre.x() - w / 2.0)), int(std::lround(centre.y() - h / 2.0)), w, h);
}

int clampedGrid(qint64 stored)
{
    return int(std::clamp<qint64>(stored, 1, 10));
}

} // namespace vt::SlideshowScreens
