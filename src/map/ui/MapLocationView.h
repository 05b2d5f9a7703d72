#pragma once

#include "map/MapPrefs.h"
#include "platform/Published.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

namespace vt {

class CatalogPictures;
class ImageLibrary;
class MapClock;
class MapPinView;

// The map window's content: the pins of the followed catalog's selection (or
// of its slideshow's current item) over the map. Every change the library
// publishes recomputes the pins on the next turn of the event loop; the map
// decides from their content whether anything must move.
class MapLocationView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        ImageLibrary* library = nullptr;
        CatalogPictures* pictures = nullptr;
        std::optional<QUuid> slideshowCurrentID;
        MapStyle style = MapStyle::standardLight;
        bool thumbnailBelowPin = false;
        MapTravelStyle slideshowTravelStyle = MapTravelStyle::fly;
        MapTravelStyle manualTravelStyle = MapTravelStyle::cut;
        bool showsScaleBar = true;
        bool showLoupe = false;
    };

    explicit MapLocationView(std::shared_ptr<MapClock> clock, QWidget* parent = nullptr);
    ~MapLocationView() override;

    // New inputs, applied now.
    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return m_inputs; }
    // Recomputes the pins from the library now.
    void refresh();

    MapPinView& pinView() const { return *m_pinView; }

private:
    void observe(ImageLibrary* library);

    Inputs m_inputs;
    QPointer<ImageLibrary> m_observed;
    QPointer<CatalogPictures> m_pictures;
    Subscription m_willChange;
    bool m_refreshQueued = false;
    MapPinView* m_pinView = nullptr;
};

} // namespace vt
