#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace vt {

// Where a hover tip stands (screen coordinates, y down): its left edge 12
// past the pointer and its top 12 below it; pulled left to keep its right
// edge on the screen's free area, and put 16 above the pointer when it would
// reach below that area. Off every screen it keeps the first place.
namespace TipPlacement {

inline constexpr double kOffset = 12;
inline constexpr double kAbove = 16;

QRectF frame(QPointF pointer, QSizeF size, const QList<QRectF>& screens, const QList<QRectF>& visibleFrames);

} // namespace TipPlacement
} // namespace vt
