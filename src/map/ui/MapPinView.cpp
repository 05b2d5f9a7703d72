#include "map/ui/MapPinView.h"

#include "map/MapMotion.h"
#include "map/MapPinCoordinator.h"
#include "map/ui/MapCanvas.h"
#include "map/ui/MapContainerView.h"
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
    m_container = new MapContainerView(
        *m_motion, *m_coordinator, m_motion->clockHandle(), UserDefaults::shared(), this);
    layout->addWidget(m_container);
    setMinimumSize(360, 300);

    MapContainerView* container = m_container;
    MapCanvas* canvas = &m_container->canvas();
    canvas->picturesBelow = [] { return MapPrefs::thumbnailBelowPin(UserDefaults::shared()); };
    m_motion->changed = [canvas] { canvas->update(); };
    MapPinCoordinator* co = m_coordinator.get();
    m_motion->regionWillChange = [co] { co->regionWillChange(); };
    m_motion->regionDidChange = [co](bool animated) { co->regionDidChange(animated); };
    co->annotationsChanged = [canvas] { canvas->update(); };
    co->styleChanged = [canvas](MapStyle style) { canvas->setStyle(style); };
    co->showsScaleChanged = [container](bool shows) { container->setScaleBarVisible(shows); };
    co->applyLoupe = [container, co] {
        container->setLoupeVisible(MapPrefs::showLoupe(UserDefaults::shared()));
        if (!container->loupe())
            return;
        container->applyLoupeStyle(co->latestStyle);
        QList<Coordinate> positions;
        positions.reserve(co->latestPins.size());
        for (const PhotoPin& pin : std::as_const(co->latestPins))
            positions.append({ pin.latitude, pin.longitude });
        container->selectLoupePositions(positions);
    };
    container->mapBecameReady = [co] {
        if (co->applyLoupe)
            co->applyLoupe();
    };
    co->mapStartedMoving = [container] { container->mapStartedMoving(); };
    co->regionChanged = [container] { container->regionChanged(); };
    co->suspendLoupeSnapshots
        = [container](bool suspended) { container->levels().loupeSnapshotsSuspended = suspended; };
    co->mainMapZoomSettled
        = [container](bool established) { container->levels().mainMapZoomSettled(established); };
    co->loupeArea = [container] { return container->loupeArea(); };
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
    co.fetchThumbnail = inputs.fetchThumbnail;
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
    m_container->setDrawingPaused(paused);
}

MapCanvas& MapPinView::canvas() const
{
    return m_container->canvas();
}

} // namespace vt
