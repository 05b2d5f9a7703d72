#pragma once

#include "map/MapPrefs.h"
#include "map/PhotoPin.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace vt {

class MapCanvas;
class MapClock;
class MapContainerView;
class MapMotion;
class MapPinCoordinator;

// The map of a map window with its pins: hands every new pin list and
// display setting to its coordinator, which moves the map. While its window
// holds the map's updates (an arrow key repeating), an update only records
// the newest values; the window applies them when the hold ends.
class MapPinView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        MapStyle style = MapStyle::standardLight;
        MapMarkerOption marker = MapMarkerOption::minimalDot;
        QList<PhotoPin> pins;
        bool slideshowDriven = false;
        MapTravelStyle slideshowTravelStyle = MapTravelStyle::fly;
        MapTravelStyle manualTravelStyle = MapTravelStyle::cut;
        bool showsScaleBar = true;
        // Loads a pin's missing picture; empty: pins show only the pictures they bring.
        std::function<void(const QUuid& id, std::function<void(std::optional<QImage>)> done)> fetchThumbnail;
    };

    // The pictures pins lack are fetched through `fetch` when it is set.
    explicit MapPinView(std::shared_ptr<MapClock> clock, QWidget* parent = nullptr);
    ~MapPinView() override;

    void update(const Inputs& inputs);

    // Shows or hides the drawn map (while the window cannot be seen).
    void setDrawingPaused(bool paused);

    MapMotion& motion() const { return *m_motion; }
    MapPinCoordinator& coordinator() const { return *m_coordinator; }
    MapCanvas& canvas() const;
    MapContainerView& container() const { return *m_container; }

private:
    std::unique_ptr<MapMotion> m_motion;
    std::unique_ptr<MapPinCoordinator> m_coordinator;
    MapContainerView* m_container = nullptr;
};

} // namespace vt
