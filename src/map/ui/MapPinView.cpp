#include "map/ui/MapPinView.h"

#include "map/MapMotion.h"
#include "map/MapPinCoordinator.h"
#include "map/ui/MapCanvas.h"
#include "map/ui/MapWindow.h"
#include "platform/UserDefaults.h"

#include <QGuiApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace vt {

MapPinView::MapPinView(std::shared_ptr<MapClock> clock, QWidget* parent)
    : QWidget(parent)
    , m_motion(std::make_unique<MapMotion>(std::move(clock)))
    , m_coordinator(std::make_unique<MapPinCoordinator>(*m_motion))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_canvas = new MapCanvas(*m_motion, *m_coordinator, this);
    layout->addWidget(m_canvas);
    setMinimumSize(360, 300);

    MapCanvas* canvas = m_canvas;
    m_motion->changed = [canvas] { canvas->update(); };
    MapPinCoordinator* co = m_coordinator.get();
    m_motion->regionWillChange = [co] { co->regionWillChange(); };
    m_motion->regionDidChange = [co](bool animated) { co->regionDidChange(animated); };
    co->annotationsChanged = [canvas] { canvas->update(); };
    co->styleChanged = [canvas](MapStyle style) { canvas->setStyle(style); };
    co->thumbnailBelow = [] { return MapPrefs::thumbnailBelowPin(UserDefaults::shared()); };
    co->arrowKeyDown = [this] {
        const MapWindow* w = qobject_cast<const MapWindow*>(window());
        return w && w->anyArrowKeyDown();
    };
    m_motion->setViewSize({ 520, 440 });
    co->mapCreated();
}

MapPinView::~MapPinView() = default;

void MapPinView::update(const Inputs& inputs)
{
    MapPinCoordinator& co = *m_coordinator;
    co.latestStyle = inputs.style;
    co.latestMarker = inputs.marker;
    co.latestPins = inputs.pins;
    co.latestSlideshowDriven = inputs.slideshowDriven;
    co.latestSlideshowTravelStyle = inputs.slideshowTravelStyle;
    co.latestManualTravelStyle = inputs.manualTravelStyle;
    co.latestShowsScale = inputs.showsScaleBar;
    if (auto* w = qobject_cast<MapWindow*>(window())) {
        QPointer<MapPinView> self(this);
        w->keyHold().catchUpMap = [self] {
            if (self)
                self->m_coordinator->applyState();
        };
        if (w->keyHold().holdsMapUpdates())
            return;
    }
    co.applyState();
}

void MapPinView::setDrawingPaused(bool paused)
{
    if (paused == m_drawingPaused)
        return;
    m_drawingPaused = paused;
    m_canvas->setVisible(!paused);
}

} // namespace vt
