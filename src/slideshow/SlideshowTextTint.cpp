/*
 * Picks the colour of a tile's metadata text and writes a rating as star characters.
 */
#include "slideshow/SlideshowTextTint.h"

#include "library/LabelSwatches.h"

#include <QString>

#include <algorithm>

namespace vt::SlideshowTextTint {

QColor labelColour(LabelColor label)
{
    return LabelSwatches::displayColor(label);
}

QColor tint(std::optional<LabelColor> label, const QColor& overlayColour)
{
    return label ? labelColour(*label) : overlayColour;
}

QString stars(std::optional<qint64> rating)
{
    // Clamped before narrowing, so neither repeat count can go negative: 3 gives three filled and
    // two hollow, 9 gives five filled, no rating five hollow.
    const int n = int(std::clamp<qint64>(rating.value_or(0), 0, 5));
    return QString(n, QChar(0x2605)) + QString(5 - n, QChar(0x2606));
}

} // namespace vt::SlideshowTextTint
