#pragma once

#include <QColor>
#include <QList>

namespace vt {

// A colour as the settings keep it: red, green, blue and alpha in sRGB, each 0 to 1.
namespace SlideshowColor {
using RGBA = QList<double>;

// An array of any length other than four gives opaque black.
QColor fromRGBA(const RGBA& rgba);
// The colour converted to sRGB; an invalid colour gives opaque black.
RGBA rgbaComponents(const QColor& color);
} // namespace SlideshowColor

} // namespace vt
