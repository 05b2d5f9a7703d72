#pragma once

#include "map/MapScaleBar.h"

#include <QFont>
#include <QWidget>

namespace vt {

// The map's scale bar: a translucent plate with a round length and a bracket
// exactly that long on the map. Takes no clicks: they reach the map.
class MapScaleBarView : public QWidget {
    Q_OBJECT
public:
    explicit MapScaleBarView(QWidget* parent = nullptr);

    // Shows the scale for the map's metres per point; true when it changed.
    bool show(double metresPerPoint, DistanceDisplayUnit unit);
    const MapScaleBar& scale() const { return m_scale; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MapScaleBar m_scale;
    QFont m_font;
};

} // namespace vt
