#include "media/PictureGeometry.h"

#include <algorithm>
#include <cmath>

namespace vt::PictureGeometry {

double fitScale(QSizeF picture, QSizeF bounds)
{
    if (picture.width() > 0 && picture.height() > 0 && bounds.width() > 0 && bounds.height() > 0)
        return std::min(bounds.width() / picture.width(), bounds.height() / picture.height());
    return 1;
}

double scale(QSizeF picture, QSizeF bounds, std::optional<double> manual)
{
    return manual ? *manual : fitScale(picture, bounds);
}

double clampScale(double value)
{
    if (std::isnan(value))
        return 1;
    return std::clamp(value, kMinScale, kMaxScale);
}

QRectF imageRect(QSizeF picture, QSizeF bounds, std::optional<double> manual, QPointF pan)
{
    const double s = scale(picture, bounds, manual);
    const QSizeF drawn = picture * s;
    const double limitX = std::max(0.0, (drawn.width() - bounds.width()) / 2);
    const double limitY = std::max(0.0, (drawn.height() - bounds.height()) / 2);
    const double panX = std::clamp(pan.x(), -limitX, limitX);
    const double panY = std::clamp(pan.y(), -limitY, limitY);
    // The pan's y grows upwards, the view's downwards.
    return QRectF((bounds.width() - drawn.width()) / 2 + panX, (bounds.height() - drawn.height()) / 2 - panY,
        drawn.width(), drawn.height());
}

bool pannable(QSizeF picture, QSizeF bounds, std::optional<double> manual)
{
    const QSizeF drawn = picture * scale(picture, bounds, manual);
    return drawn.width() - bounds.width() > 0.5 || drawn.height() - bounds.height() > 0.5;
}

double wheelFactor(double delta, bool precise)
{
    const double d = precise ? delta : delta * 10;
    if (d == 0 || std::isnan(d))
        return 1;
    return 1 + d * 0.0015;
}

} // namespace vt::PictureGeometry
