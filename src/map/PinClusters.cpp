#include "map/PinClusters.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

// Cells a little wider than the reach: a close pin is always in one of the
// nine cells around a pin's own.
constexpr double kCell = 16;

bool close(QPointF marker, QPointF pin)
{
    return std::abs(marker.x() - pin.x()) < PinClusters::reach
        && std::abs(marker.y() - pin.y()) < PinClusters::reach;
}

} // namespace

void PinClusters::setPins(const std::vector<MapPoint>& points)
{
    m_points = points;
    m_index = PinIndex(m_points);
    ++m_builds;
    m_pass = 0;
    m_placedIn.assign(m_points.size(), 0);
    m_settledIn.assign(m_points.size(), 0);
    m_at.assign(m_points.size(), QPointF());
    m_marker.assign(m_points.size(), 0);
    m_slot.assign(m_points.size(), -1);
}

void PinClusters::startPass(const MapCamera& camera)
{
    m_camera = camera;
    if (++m_pass == 0) {
        std::fill(m_placedIn.begin(), m_placedIn.end(), 0);
        std::fill(m_settledIn.begin(), m_settledIn.end(), 0);
        m_pass = 1;
    }
}

QPointF PinClusters::place(int pin)
{
    const size_t i = size_t(pin);
    if (m_placedIn[i] != m_pass) {
        double x = 0, y = 0;
        m_camera.viewPointOf(m_points[i], x, y);
        m_at[i] = { x, y };
        m_placedIn[i] = m_pass;
    }
    return m_at[i];
}

template <typename Visit> void PinClusters::closeAround(int pin, bool before, Visit&& visit)
{
    const QPointF p = place(pin);
    // A point more each way than the reach, against rounding.
    const MapPoint m = m_points[size_t(pin)];
    const double half = (reach + 1) * m_camera.scale();
    m_near.clear();
    m_index.query({ m.x - half, m.y - half, 2 * half, 2 * half }, m_near);
    for (const int other : m_near) {
        if ((before ? other < pin : other > pin) && close(place(other), p))
            visit(other);
    }
}

void PinClusters::settle(int pin)
{
    if (m_settledIn[size_t(pin)] == m_pass)
        return;
    // A pin joins the first marker among the close pins before it that
    // started one; whether they did hangs on the pins before them, and so on:
    // followed on a stack of their own, as such a chain may be long.
    m_open.clear();
    m_open.push_back(pin);
    while (!m_open.empty()) {
        const int p = m_open.back();
        int first = -1; // the first close pin before p known to start a marker
        int unknown = -1; // the first close pin before p not yet settled
        closeAround(p, true, [&](int other) {
            if (m_settledIn[size_t(other)] != m_pass) {
                if (unknown < 0 || other < unknown)
                    unknown = other;
            } else if (m_marker[size_t(other)] == other && (first < 0 || other < first)) {
                first = other;
            }
        });
        if (unknown >= 0 && (first < 0 || unknown < first)) {
            m_open.push_back(unknown);
            continue;
        }
        m_open.pop_back();
        m_marker[size_t(p)] = first >= 0 ? first : p;
        m_settledIn[size_t(p)] = m_pass;
    }
}

int PinClusters::markerOf(int pin)
{
    settle(pin);
    return m_marker[size_t(pin)];
}

int PinClusters::firstCloseStarter(QPointF at) const
{
    const int cx = std::min(m_columns - 1, int((at.x() - m_grid.left()) / kCell));
    const int cy = std::min(m_rows - 1, int((at.y() - m_grid.top()) / kCell));
    int first = -1;
    for (int y = std::max(0, cy - 1); y <= std::min(m_rows - 1, cy + 1); ++y) {
        for (int x = std::max(0, cx - 1); x <= std::min(m_columns - 1, cx + 1); ++x) {
            // A cell's markers come in pin order: its first close one is its earliest.
            for (int s = m_cellFirst[size_t(y * m_columns + x)]; s >= 0; s = m_starters[size_t(s)].next) {
                const Starter& starter = m_starters[size_t(s)];
                if (first >= 0 && starter.pin > first)
                    break;
                if (close(starter.at, at)) {
                    first = starter.pin;
                    break;
                }
            }
        }
    }
    return first;
}

void PinClusters::addStarter(int pin, QPointF at)
{
    const int cx = std::clamp(int((at.x() - m_grid.left()) / kCell), 0, m_columns - 1);
    const int cy = std::clamp(int((at.y() - m_grid.top()) / kCell), 0, m_rows - 1);
    const size_t c = size_t(cy * m_columns + cx);
    const int s = int(m_starters.size());
    m_starters.push_back({ at, pin, -1 });
    if (m_cellLast[c] >= 0)
        m_starters[size_t(m_cellLast[c])].next = s;
    else
        m_cellFirst[c] = s;
    m_cellLast[c] = s;
}

QList<PinClusters::Cluster> PinClusters::clustersIn(const MapCamera& camera, const QRectF& area)
{
    QList<Cluster> clusters;
    if (m_points.empty())
        return clusters;
    startPass(camera);
    // A marker's members stand within reach of it, and what they join is
    // decided by the pins within reach of them.
    const QRectF members = area.adjusted(-reach, -reach, reach, reach);
    m_grid = members.adjusted(-reach, -reach, reach, reach);
    m_found.clear();
    // A point more each way than the rectangle, against rounding.
    const MapPoint a = m_camera.mapPointAt(m_grid.left() - 1, m_grid.top() - 1);
    const MapPoint b = m_camera.mapPointAt(m_grid.right() + 1, m_grid.bottom() + 1);
    m_index.query({ a.x, a.y, b.x - a.x, b.y - a.y }, m_found);
    std::sort(m_found.begin(), m_found.end());
    m_columns = std::max(1, int(m_grid.width() / kCell) + 1);
    m_rows = std::max(1, int(m_grid.height() / kCell) + 1);
    m_cellFirst.assign(size_t(m_columns * m_rows), -1);
    m_cellLast.assign(size_t(m_columns * m_rows), -1);
    m_starters.clear();
    // In pin order, the close pins before a pin well inside the rectangle
    // have all been met, and the markers among them are in the cells around
    // it; a pin nearer the edge follows the rule outwards through the index.
    for (const int pin : m_found) {
        const QPointF p = place(pin);
        if (!m_grid.contains(p))
            continue;
        const bool inside = p.x() - reach >= m_grid.left() && p.x() + reach <= m_grid.right()
            && p.y() - reach >= m_grid.top() && p.y() + reach <= m_grid.bottom();
        if (inside) {
            const int first = firstCloseStarter(p);
            m_marker[size_t(pin)] = first >= 0 ? first : pin;
            m_settledIn[size_t(pin)] = m_pass;
        } else {
            settle(pin);
        }
        const int first = m_marker[size_t(pin)];
        if (first == pin)
            addStarter(pin, p);
        if (!members.contains(p))
            continue;
        // Each marker is met at its first pin, before its other members.
        if (first == pin) {
            const bool shown = area.contains(p);
            m_slot[size_t(pin)] = shown ? int(clusters.size()) : -1;
            if (shown)
                clusters.append({ p, { pin } });
        } else if (m_slot[size_t(first)] >= 0 && area.contains(m_at[size_t(first)])) {
            clusters[m_slot[size_t(first)]].members.append(pin);
        }
    }
    return clusters;
}

PinClusters::Cluster PinClusters::clusterOf(const MapCamera& camera, int pin)
{
    startPass(camera);
    const int first = markerOf(pin);
    std::vector<int> after;
    closeAround(first, false, [&](int other) { after.push_back(other); });
    std::sort(after.begin(), after.end());
    Cluster cluster { m_at[size_t(first)], { first } };
    for (const int other : after) {
        if (markerOf(other) == first)
            cluster.members.append(other);
    }
    return cluster;
}

} // namespace vt
