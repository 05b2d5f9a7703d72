#include "map/PinIndex.h"

#include <algorithm>
#include <cmath>

namespace vt {

using MapProjection::worldWidth;

namespace {

// Ranges this short are scanned rather than split.
constexpr int kLeaf = 8;

double key(const auto& node, int depth)
{
    return depth % 2 == 0 ? node.x : node.y;
}

} // namespace

PinIndex::PinIndex(const std::vector<MapPoint>& points)
    : m_size(int(points.size()))
{
    m_nodes.reserve(points.size());
    for (int i = 0; i < m_size; ++i) {
        const MapPoint& p = points[size_t(i)];
        if (std::isfinite(p.x) && std::isfinite(p.y))
            m_nodes.push_back({ MapProjection::wrapX(p.x), p.y, i });
    }
    build(0, int(m_nodes.size()), 0);
}

void PinIndex::build(int lo, int hi, int depth)
{
    if (hi - lo <= kLeaf)
        return;
    const int mid = lo + (hi - lo) / 2;
    std::nth_element(m_nodes.begin() + lo, m_nodes.begin() + mid, m_nodes.begin() + hi,
        [depth](const Node& a, const Node& b) { return key(a, depth) < key(b, depth); });
    build(lo, mid, depth + 1);
    build(mid + 1, hi, depth + 1);
}

void PinIndex::search(int lo, int hi, int depth, const double box[4], std::vector<int>& found) const
{
    if (hi - lo <= kLeaf) {
        for (int i = lo; i < hi; ++i) {
            const Node& n = m_nodes[size_t(i)];
            if (n.x >= box[0] && n.x <= box[1] && n.y >= box[2] && n.y <= box[3]) {
                found.push_back(n.pin);
                ++m_visits;
            }
        }
        return;
    }
    const int mid = lo + (hi - lo) / 2;
    const Node& n = m_nodes[size_t(mid)];
    const double split = key(n, depth);
    const double low = depth % 2 == 0 ? box[0] : box[2];
    const double high = depth % 2 == 0 ? box[1] : box[3];
    if (n.x >= box[0] && n.x <= box[1] && n.y >= box[2] && n.y <= box[3]) {
        found.push_back(n.pin);
        ++m_visits;
    }
    if (low <= split)
        search(lo, mid, depth + 1, box, found);
    if (high >= split)
        search(mid + 1, hi, depth + 1, box, found);
}

void PinIndex::query(const MapRect& rect, std::vector<int>& found) const
{
    if (!(rect.width >= 0 && rect.height >= 0) || !std::isfinite(rect.x) || !std::isfinite(rect.y))
        return;
    const int n = int(m_nodes.size());
    const double west = MapProjection::wrapX(rect.x);
    const double east = west + rect.width;
    if (rect.width >= worldWidth || east - worldWidth >= west) {
        const double all[4] = { 0, worldWidth, rect.minY(), rect.maxY() };
        search(0, n, 0, all, found);
        return;
    }
    const double box[4] = { west, east, rect.minY(), rect.maxY() };
    search(0, n, 0, box, found);
    // The part beyond the east edge comes round from the west.
    if (east >= worldWidth) {
        const double beyond[4] = { 0, east - worldWidth, rect.minY(), rect.maxY() };
        search(0, n, 0, beyond, found);
    }
}

} // namespace vt
