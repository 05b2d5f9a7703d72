#pragma once

#include "map/MapProjection.h"

#include <QtGlobal>

#include <vector>

namespace vt {

// The pins' places on the plane, indexed once per pin set (a k-d tree) so
// that a frame asks for the pins of a rectangle without looking at the rest.
// East-west the plane goes around the world: a rectangle reaching past one
// edge of the world finds the pins beyond the other. Main thread.
class PinIndex {
public:
    PinIndex() = default;
    explicit PinIndex(const std::vector<MapPoint>& points);

    // The number of points given; each is known by its position in the list.
    int size() const { return m_size; }
    // Appends the number of every point inside the rectangle, edges included,
    // each once, in no particular order. Points that are not finite are never
    // found.
    void query(const MapRect& rect, std::vector<int>& found) const;
    // The points the queries have handed out, in all.
    qint64 visits() const { return m_visits; }

private:
    struct Node {
        double x = 0; // taken into [0, worldWidth)
        double y = 0;
        int pin = 0;
    };
    void build(int lo, int hi, int depth);
    void search(int lo, int hi, int depth, const double box[4], std::vector<int>& found) const;

    std::vector<Node> m_nodes;
    int m_size = 0;
    mutable qint64 m_visits = 0;
};

} // namespace vt
