#include "map/ui/MapLocationView.h"

#include "capture/GPSTrust.h"
#include "library/ImageLibrary.h"
#include "map/MapPinSelection.h"
#include "map/ui/MapPinView.h"
#include "previews/CatalogPictures.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace vt {

MapLocationView::MapLocationView(std::shared_ptr<MapClock> clock, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pinView = new MapPinView(std::move(clock), this);
    layout->addWidget(m_pinView);
    setMinimumSize(360, 300);
}

MapLocationView::~MapLocationView() = default;

void MapLocationView::setInputs(const Inputs& inputs)
{
    m_inputs = inputs;
    m_pictures = inputs.pictures;
    observe(inputs.library);
    refresh();
}

void MapLocationView::observe(ImageLibrary* library)
{
    if (m_observed == library && (library != nullptr) == m_willChange.isActive())
        return;
    m_willChange.cancel();
    m_observed = library;
    if (!library)
        return;
    // The notice comes before the value is stored: the pins are read a turn later.
    QPointer<MapLocationView> self(this);
    m_willChange = library->objectWillChange.add([self] {
        if (!self || self->m_refreshQueued)
            return;
        self->m_refreshQueued = true;
        QTimer::singleShot(0, self, [self] {
            if (!self)
                return;
            self->m_refreshQueued = false;
            self->refresh();
        });
    });
}

void MapLocationView::refresh()
{
    MapPinView::Inputs pinInputs;
    pinInputs.style = m_inputs.style;
    pinInputs.marker = MapMarkerOption::minimalDot;
    pinInputs.slideshowDriven = m_inputs.slideshowCurrentID.has_value();
    pinInputs.slideshowTravelStyle = m_inputs.slideshowTravelStyle;
    pinInputs.manualTravelStyle = m_inputs.manualTravelStyle;
    pinInputs.showsScaleBar = m_inputs.showsScaleBar;
    if (ImageLibrary* library = m_observed.data()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double backingScale = screen ? screen->devicePixelRatio() : 2.0;
        pinInputs.pins = MapPinSelection::pins(*library, m_inputs.slideshowCurrentID, GPSTrust::shared(),
            [backingScale](const QString& path, double points) {
                return CatalogPictures::warmThumbnail(path, points, backingScale);
            });
        // A missing picture is asked of the catalog's pictures at the grid's size.
        QPointer<ImageLibrary> weakLibrary(library);
        QPointer<CatalogPictures> pictures = m_pictures;
        const double displayPixel = library->thumbnailSize.get() * backingScale;
        pinInputs.fetchThumbnail = [weakLibrary, pictures, displayPixel](
                                       const QUuid& id, std::function<void(std::optional<QImage>)> done) {
            if (!weakLibrary || !pictures) {
                done(std::nullopt);
                return;
            }
            for (const ImageAsset& asset : weakLibrary->assets.get()) {
                if (asset.id() == id) {
                    pictures->thumbnail(asset, displayPixel, std::move(done));
                    return;
                }
            }
            done(std::nullopt);
        };
    }
    m_pinView->update(pinInputs);
}

} // namespace vt
