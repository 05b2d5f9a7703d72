#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace vt {

// The badge symbols that no installed font is sure to have, drawn as shapes
// of their own into a badge's 20 x 20 square. Main thread.
namespace TileBadgeArt {

// A map pin over its ground ellipse: the item has a location.
void pin(QPainter& painter, const QRectF& badge, const QColor& colour);
// A clock face with a question mark: the capture time is uncertain.
void clockQuestion(QPainter& painter, const QRectF& badge, const QColor& colour);
// An archive box: changes stay in the catalog.
void archiveBox(QPainter& painter, const QRectF& badge, const QColor& colour);

} // namespace TileBadgeArt
} // namespace vt
