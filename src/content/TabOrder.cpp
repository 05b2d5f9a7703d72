/*
 * Works out focus order as plain index arithmetic, without touching widgets: sorting stops by
 * position, stepping round them and grouping neighbouring fields.
 */
#include "content/TabOrder.h"

#include <algorithm>
#include <numeric>

namespace vt::TabOrder {

QList<int> readingOrder(const QList<QPointF>& points)
{
    QList<int> order(points.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&points](int a, int b) {
        // Heights are compared exactly, so a stop half a pixel higher comes first even if it lies
        // further right.
        if (points[a].y() != points[b].y())
            return points[a].y() < points[b].y();
        return points[a].x() < points[b].x();
    });
    return order;
}

int step(int current, int n, bool backward)
{
    if (n <= 0)
        return -1;
    if (current < 0)
        return backward ? n - 1 : 0;
    // Adding n - 1 avoids a negative remainder: back from 0 of 5 gives 4.
    return backward ? (current + n - 1) % n : (current + 1) % n;
}

QString sectionKey(const QString& fieldName, const GroupOfField& groupOf)
{
    // Empty pieces are skipped: ":B" gives "B", and ":" keeps the whole name.
    const QStringList pieces = fieldName.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const QString key = pieces.isEmpty() ? fieldName : pieces.first();
    if (groupOf) {
        const QString group = groupOf(key);
        if (!group.isEmpty())
            return group;
    }
    return key;
}

QList<QList<int>> sections(const QList<QString>& keys)
{
    QList<QList<int>> runs;
    for (int i = 0; i < keys.size(); ++i) {
        // Only neighbours join: a, a, b, a gives three runs.
        if (!runs.isEmpty() && keys[runs.last().last()] == keys[i])
            runs.last().append(i);
        else
            runs.append(QList<int> { i });
    }
    return runs;
}

} // namespace vt::TabOrder
