#include "slideshow/SlideshowColor.h"

#include <QColorSpace>

namespace vt::SlideshowColor {

QColor fromRGBA(const RGBA& rgba)
{
    if (rgba.size() != 4)
        return QColor::fromRgbF(0, 0, 0, 1);
    // Out-of-range parts are kept: the colour is extended sRGB then.
    return QColor::fromRgbF(float(rgba[0]), float(rgba[1]), float(rgba[2]), float(rgba[3]));
}

RGBA rgbaComponents(const QColor& color)
{
    if (!color.isValid())
        return { 0, 0, 0, 1 };
    // QColor's RGB, HSV, HSL and CMYK forms are all of sRGB; ExtendedRgb too.
    const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    float r = 0, g = 0, b = 0, a = 1;
    rgb.getRgbF(&r, &g, &b, &a);
    return { double(r), double(g), double(b), double(a) };
}

} // namespace vt::SlideshowColor
