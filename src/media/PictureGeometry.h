#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace vt {

// Where the media view draws its picture: fitted to the view (also enlarged)
// or at a scale the user chose, panned by an offset that is clamped only when
// drawing. Sizes in the view's pixels; the pan's y grows upwards.
namespace PictureGeometry {

inline constexpr double kMinScale = 0.02;
inline constexpr double kMaxScale = 32;

// The smaller of the two axis ratios; 1 when a size is empty.
double fitScale(QSizeF picture, QSizeF bounds);
// The manual scale, else the fit.
double scale(QSizeF picture, QSizeF bounds, std::optional<double> manual);
double clampScale(double scale);
// The picture's rectangle in the view (y down), centred and panned within limits.
QRectF imageRect(QSizeF picture, QSizeF bounds, std::optional<double> manual, QPointF pan);
// Whether the drawn picture exceeds the view by more than half a pixel on an axis.
bool pannable(QSizeF picture, QSizeF bounds, std::optional<double> manual);
// A wheel step's zoom factor; 1 for no movement. Precise deltas are pixels,
// other deltas count tenfold.
double wheelFactor(double delta, bool precise);

} // namespace PictureGeometry
} // namespace vt
