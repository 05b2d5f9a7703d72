#include "media/AudioPlateLayout.h"

#include <algorithm>
#include <cmath>

namespace vt::AudioPlateLayout {

QRectF barFrame(double width, double height)
{
    const double bar = std::clamp(width - 32, 0.0, 560.0);
    const double x = std::round((width - bar) * 0.5);
    return QRectF(x, height - 16 - kBarHeight, bar, kBarHeight);
}

QRectF pictureFrame(double width, double height)
{
    return QRectF(24, 24, std::max(0.0, width - 48), std::max(0.0, height - 92));
}

BarParts barParts(double width, double height, bool soundControls)
{
    BarParts parts;
    parts.button = QRectF(8, (height - 24) * 0.5, 28, 24);
    // The time text ends 10 before the bar's end, or before the sound controls.
    double end = width - 10;
    if (soundControls) {
        parts.volume = QRectF(std::max(44.0, width - 82), (height - 20) * 0.5, 72, 20);
        parts.mute = QRectF(std::max(44.0, parts.volume.x() - 32), (height - 24) * 0.5, 28, 24);
        end = parts.mute.x() - 4;
    }
    parts.label = QRectF(std::max(44.0, end - 96), (height - 16) * 0.5, 96, 16);
    parts.slider = QRectF(44, (height - 20) * 0.5, std::max(0.0, parts.label.x() - 52), 20);
    return parts;
}

} // namespace vt::AudioPlateLayout
