/*
 * Accepts or refuses label boxes one at a time. offer tests a box against the bounds, the kept
 * boxes and the blocked ones, and remembers it if it passes; place sorts candidates by rank and
 * feeds them through a placer of its own.
 */
#include "map/MapLabelPlacer.h"

#include <algorithm>
#include <numeric>

namespace vt {

MapLabelPlacer::MapLabelPlacer(const QRectF& bounds, double gap, int limit)
    : m_bounds(bounds)
    , m_gap(gap)
    , m_limit(limit)
{
}

bool MapLabelPlacer::offer(const QRectF& box)
{
    if (full() || box.isEmpty() || !m_bounds.contains(box))
        return false;
    // Only the new box grows, by the whole gap: with a gap of 3, boxes 2 points apart collide.
    // Blocked boxes are tested without the gap.
    const QRectF spaced = box.adjusted(-m_gap, -m_gap, m_gap, m_gap);
    for (const QRectF& kept : std::as_const(m_kept)) {
        if (spaced.intersects(kept))
            return false;
    }
    for (const QRectF& blocked : std::as_const(m_blocked)) {
        if (box.intersects(blocked))
            return false;
    }
    m_kept.append(box);
    return true;
}

void MapLabelPlacer::block(const QRectF& box)
{
    if (!box.isEmpty())
        m_blocked.append(box);
}

QList<int> MapLabelPlacer::place(
    const QList<Candidate>& candidates, const QRectF& bounds, double gap, int limit)
{
    // Sorting indexes instead of candidates lets the result refer to the caller's list.
    QList<int> order(candidates.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
        [&](int a, int b) { return candidates.at(a).rank < candidates.at(b).rank; });
    MapLabelPlacer placer(bounds, gap, limit);
    QList<int> kept;
    for (int i : std::as_const(order)) {
        if (placer.offer(candidates.at(i).box))
            kept.append(i);
    }
    return kept;
}

} // namespace vt
