#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>

namespace vt {

// The images the map puts on its pins: the dot of a pin, the ring of a fix
// the camera flagged invalid, the count badge of a cluster, and where a pin's
// picture sits beside it. Drawn at the screen's pixel ratio. Main thread.
namespace MarkerArt {

inline constexpr double dotSide = 14;
inline constexpr double pictureBox = 90;
inline constexpr double pictureGap = 4;

QImage dot(qreal pixelRatio);
QImage invalidFixDot(qreal pixelRatio);
// One badge per count and pixel ratio, drawn once and kept for the run.
QImage clusterBadge(int count, qreal pixelRatio);
double clusterBadgeSide(int count);
int clusterBadgeFontPoints(int count);

// The picture's size within 90 × 90 points, keeping its aspect.
QSizeF pictureSize(QSizeF picture);
// The picture's frame in the coordinates of a view of `viewSize`: centred
// across it, 4 points above it or, with `below`, 4 points below it. A view
// whose y grows downwards is `flipped`.
QRectF pictureFrame(QSizeF picture, QSizeF viewSize, bool flipped, bool below);

} // namespace MarkerArt
} // namespace vt
