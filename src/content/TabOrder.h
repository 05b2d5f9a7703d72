#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>

#include <functional>

namespace vt {

// The order rules of keyboard focus cycling in a catalog window: field stops
// in reading order, the stop after or before the current one, and the info
// pane's sections as runs of fields with equal section keys.
namespace TabOrder {

// Indexes of the points in reading order: higher on screen first (smaller y
// in window coordinates, which grow downwards), then left to right; stable.
QList<int> readingOrder(const QList<QPointF>& points);
// The next stop of n from `current` (-1 when none matched): wraps around;
// without a match the first forward, the last backward. -1 when n is 0.
int step(int current, int n, bool backward);

// Which info-pane group shows a field, by its name ("Description" for a field
// without a name); empty when the field's name is its own group.
using GroupOfField = std::function<QString(const QString& key)>;
// The part of the field name before the first ":", looked up as a group when
// a lookup is given.
QString sectionKey(const QString& fieldName, const GroupOfField& groupOf = {});
// Runs of consecutive equal keys, as lists of indexes.
QList<QList<int>> sections(const QList<QString>& keys);

} // namespace TabOrder
} // namespace vt
