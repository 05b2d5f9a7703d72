#pragma once

#include "capture/UnitsPrefs.h"
#include "map/MapCamera.h"

#include <QRectF>
#include <QString>

#include <optional>

namespace vt {

// What the map's scale bar shows: a round length that fits in 120 points and
// the bar's length in points. Plain arithmetic; the view draws it.
struct MapScaleBar {
    static constexpr double longestBar = 120;
    static constexpr double shortestBar = 8;

    QString label;
    double barWidth = 0;

    // Takes the map's metres per point; true when the text or the width (by a
    // whole point or more) changed.
    bool show(double metresPerPoint, DistanceDisplayUnit unit);

    // The metres per point the camera shows at its centre; none for a view of
    // 120 × 40 points or less, or an empty visible rectangle.
    static std::optional<double> metresPerPoint(const MapCamera& camera);
    // "Scale: " and the label.
    QString accessibleName() const;

    static constexpr double inset = 7;
    // Where the bar's top-left corner goes in an area of `area` points: 7
    // points in from the top-left corner, or, when the Loupe Zoom panel's
    // frame covers that spot, 7 points below the panel, or beside it when
    // there is no room below.
    static QPointF origin(const QSizeF& bar, const QSizeF& area, const std::optional<QRectF>& panel);
};

} // namespace vt
