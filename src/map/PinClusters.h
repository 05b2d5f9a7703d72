#pragma once

#include "map/MapCamera.h"
#include "map/PinIndex.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <vector>

namespace vt {

// Which pins the map draws as one marker. Pins whose dots stand less than
// `reach` points apart on screen, both ways, merge: in pin order, each pin
// joins the first marker (in the order the markers were started) whose first
// pin stands that close, else it starts a marker of its own, which stands
// where that pin does. The pins are indexed on the plane once per pin set; a
// frame takes the pins in and around the view from the index and follows the
// rule outwards only as far as a chain of close pins reaches, so pins away
// from the view cost nothing. Main thread.
class PinClusters {
public:
    static constexpr double reach = 14;

    struct Cluster {
        QPointF at; // in view points
        QList<int> members; // pin numbers, in order; the first stands at `at`
        bool operator==(const Cluster&) const = default;
    };

    // Indexes a new pin set: the pins' places on the plane, in pin order.
    void setPins(const std::vector<MapPoint>& points);
    int pinCount() const { return int(m_points.size()); }
    const PinIndex& index() const { return m_index; }
    // How often a pin set was indexed.
    int indexBuilds() const { return m_builds; }

    // The markers whose first pin lies inside `area` (view points, edges
    // included), in the order they were started, each with all its members.
    QList<Cluster> clustersIn(const MapCamera& camera, const QRectF& area);
    // The marker that holds the pin (a number below pinCount()).
    Cluster clusterOf(const MapCamera& camera, int pin);

private:
    void startPass(const MapCamera& camera);
    QPointF place(int pin);
    // Calls `visit` with every pin before (or after) the pin that stands
    // close to it, as the index finds them.
    template <typename Visit> void closeAround(int pin, bool before, Visit&& visit);
    void settle(int pin);
    int markerOf(int pin);
    // The first pin of a marker started so far in the cells around a point.
    int firstCloseStarter(QPointF at) const;
    void addStarter(int pin, QPointF at);

    std::vector<MapPoint> m_points;
    PinIndex m_index;
    int m_builds = 0;

    // One pass: the camera, the pins placed and settled in it (by stamp).
    MapCamera m_camera;
    std::uint32_t m_pass = 0;
    std::vector<std::uint32_t> m_placedIn;
    std::vector<std::uint32_t> m_settledIn;
    std::vector<QPointF> m_at;
    std::vector<int> m_marker;
    std::vector<int> m_found;
    std::vector<int> m_near;
    std::vector<int> m_open;
    // Each marker's place in the list being made.
    std::vector<int> m_slot;
    // The markers started so far around the view, by cells of the screen,
    // each cell's in pin order.
    struct Starter {
        QPointF at;
        int pin;
        int next;
    };
    QRectF m_grid;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<int> m_cellFirst;
    std::vector<int> m_cellLast;
    std::vector<Starter> m_starters;
};

} // namespace vt
