#pragma once

#include <QList>
#include <QRectF>

namespace vt {

// Places map labels without overlaps, greedily: labels are offered most
// important first, and each is kept when its box lies within the bounds and
// clear of every box kept before it by the gap. A label that would overlap is
// dropped, never moved.
class MapLabelPlacer {
public:
    MapLabelPlacer(const QRectF& bounds, double gap, int limit);

    // Whether the box was kept.
    bool offer(const QRectF& box);
    // A box no label may cover (a pin), not counted among the labels.
    void block(const QRectF& box);
    bool full() const { return m_kept.size() >= m_limit; }
    const QList<QRectF>& kept() const { return m_kept; }

    struct Candidate {
        QRectF box;
        int rank = 0; // lower first; equal ranks keep their order
    };
    // The indexes of the candidates kept, in the order they were placed.
    static QList<int> place(const QList<Candidate>& candidates, const QRectF& bounds, double gap, int limit);

private:
    QRectF m_bounds;
    double m_gap;
    int m_limit;
    QList<QRectF> m_kept;
    QList<QRectF> m_blocked;
};

} // namespace vt
