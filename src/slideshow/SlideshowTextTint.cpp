#include "slideshow/SlideshowTextTint.h"

#include <QString>

#include <algorithm>

namespace vt::SlideshowTextTint {

QColor labelColour(LabelColor label)
{
    switch (label) {
    case LabelColor::red:
        return QColor(255, 66, 66);
    case LabelColor::green:
        return QColor(48, 209, 48);
    case LabelColor::blue:
        return QColor(0, 145, 255);
    case LabelColor::brown:
        return QColor(171, 127, 82);
    case LabelColor::pink:
        return QColor(240, 0, 240);
    case LabelColor::orange:
        return QColor(240, 128, 32);
    case LabelColor::yellow:
        return QColor(240, 240, 0);
    case LabelColor::cyan:
        return QColor(60, 254, 254);
    case LabelColor::grey:
        return QColor(155, 155, 155);
    }
    return QColor(Qt::white);
}

QColor tint(std::optional<LabelColor> label, const QColor& overlayColour)
{
    return label ? labelColour(*label) : overlayColour;
}

QString stars(std::optional<qint64> rating)
{
    const int n = int(std::clamp<qint64>(rating.value_or(0), 0, 5));
    return QString(n, QChar(0x2605)) + QString(5 - n, QChar(0x2606));
}

} // namespace vt::SlideshowTextTint
