#pragma once

#include "library/LabelColor.h"

#include <QColor>

#include <optional>

namespace vt {

// The colour of a tile's metadata text: the item's colour label when it has
// one (a fixed sRGB colour per label), else the show's overlay colour.
namespace SlideshowTextTint {

QColor labelColour(LabelColor label);
QColor tint(std::optional<LabelColor> label, const QColor& overlayColour);
// Five stars: the rating's filled, the rest hollow; 0 to 5 after clamping.
QString stars(std::optional<qint64> rating);

} // namespace SlideshowTextTint
} // namespace vt
