/*
 * Holds the map canvas and the widgets floating over it, and connects them to the stored settings,
 * the loupe's layout and its picture levels. m_layout counts y upwards; applyLayout turns it into
 * widget geometry and has to run before a change of the layout shows. LoupeLevels reaches this
 * class through the host's callbacks, and its pictures are drawn on a worker and come back through
 * MainDelivery. The loupe can be shown only after the canvas has been visible with a real size,
 * which checkReady detects.
 */
#include "map/ui/MapContainerView.h"

#include "capture/UnitsPrefs.h"
#include "map/LoupeZoom.h"
#include "map/MapMotion.h"
#include "map/MapRenderer.h"
#include "map/MarkerArt.h"
#include "map/ui/LoupeHandles.h"
#include "map/ui/LoupeSliderPanel.h"
#include "map/ui/LoupeView.h"
#include "map/ui/MapCanvas.h"
#include "map/ui/MapScaleBarView.h"
#include "platform/MainDelivery.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/WorkPool.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vt {

namespace {

const QString kFrame = QStringLiteral("VT.map.loupeFrame");
const QString kInnerPos = QStringLiteral("VT.map.loupeInnerPos");

PlistValue pair(MapPoint p)
{
    return PlistValue::Array { PlistValue(p.x), PlistValue(p.y) };
}

} // namespace

MapContainerView::MapContainerView(MapMotion& motion, const MapPinCoordinator& pins,
    std::shared_ptr<MapClock> clock, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_motion(motion)
    , m_clock(std::move(clock))
    , m_defaults(defaults)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_canvas = new MapCanvas(motion, pins, this);
    layout->addWidget(m_canvas);
    m_scaleBar = new MapScaleBarView(m_canvas);
    m_scaleBar->hide();
    // The host's callbacks look up m_loupe and m_sliderPanel when they are called, so they can be
    // handed over before either exists.
    m_levels = std::make_unique<LoupeLevels>(m_defaults, m_clock, levelsHost());
    m_sliderPanel = new LoupeSliderPanel(m_defaults, this);
    m_canvas->installEventFilter(this);
    // A child widget cannot paint outside its own rectangle, so the canvas draws the loupe's
    // shadow around it.
    m_canvas->paintUnderOverlays = [this](QPainter& painter) {
        if (m_loupe && m_loupe->isVisible())
            LoupeView::paintShadow(painter, QRectF(m_loupe->geometry()));
    };
    // A change of the distance unit shows at once in the bar and the readouts.
    NotificationCenter::shared().observe(UnitsPrefs::kChanged, this, [this](const Notification&) {
        updateScaleBar();
        m_levels->syncPanel();
    });
}

MapContainerView::~MapContainerView() = default;

QWidget* MapContainerView::overlayParent() const
{
    return m_canvas;
}

LoupeLevels::Host MapContainerView::levelsHost()
{
    // The loupe comes and goes while the levels stay, so the callbacks that use the loupe widget
    // test m_loupe each time. pictureSize needs no test because it reads the layout.
    LoupeLevels::Host host;
    host.hasLoupe = [this] { return m_loupe != nullptr; };
    host.pictureSize = [this](LoupeLevel level) {
        const LoupeLayout::Rect& r = level == LoupeLevel::outer ? m_layout.loupe : m_layout.inner;
        return MapSize { r.width, r.height };
    };
    host.hasImage = [this](LoupeLevel level) {
        if (!m_loupe)
            return false;
        return level == LoupeLevel::outer ? m_loupe->picture().hasImage()
                                          : m_loupe->innerImageView()->picture().hasImage();
    };
    host.showPicture = [this](LoupeLevel level, const QImage& image) {
        if (!m_loupe)
            return;
        if (level == LoupeLevel::outer)
            m_loupe->picture().show(image);
        else
            m_loupe->innerImageView()->picture().show(image);
    };
    host.render
        = [this](const LoupeLevels::Job& job, LoupeLevels::Rendered done) { render(job, std::move(done)); };
    host.liveResize = [this] { return m_liveResize; };
    host.metersAcross170 = [this] { return metersAcross170(); };
    host.mainCentre = [this] { return std::optional<Coordinate>(m_motion.camera().centerCoordinate()); };
    host.setInnerHidden = [this](bool hidden) {
        if (!m_loupe)
            return;
        m_loupe->innerImageView()->setHidden(hidden);
        m_loupe->update();
    };
    host.innerHidden = [this] { return !m_loupe || m_loupe->innerImageView()->isHidden(); };
    host.syncPanel = [this](int outer, int inner, int floor) { m_sliderPanel->sync(outer, inner, floor); };
    return host;
}

void MapContainerView::render(const LoupeLevels::Job& job, LoupeLevels::Rendered done)
{
    // The base map never changes after it is read, so it is drawn on a worker.
    std::shared_ptr<const MapRenderer> renderer = m_canvas->renderer();
    const QImage dot = MarkerArt::dot(2.0);
    // The view may be destroyed before the picture is done. self turns null then; it is tested
    // only after the way back through MainDelivery, and done is not called. The worker holds its
    // own reference to the renderer, so setBaseMap may replace that in the meantime.
    QPointer<MapContainerView> self(this);
    WorkPool::start([renderer, job, dot, self, done = std::move(done)]() mutable {
        QImage image = renderer->snapshot(job.region, job.size, job.request.style, job.dots, dot);
        MainDelivery::post([self, done = std::move(done), image = std::move(image)] {
            if (!self)
                return;
            done(image.isNull() ? std::nullopt : std::optional<QImage>(image));
        });
    });
}

std::optional<double> MapContainerView::metersAcross170() const
{
    const MapCamera& camera = m_motion.camera();
    const double width = camera.viewSize().width;
    // Written this way round, the test turns away NaN along with zero and negative widths.
    if (!(width > 0))
        return std::nullopt;
    // The metres across the view divided by its width give the metres per point: 85 km over 850
    // points are 100 m a point, so 17 km across 170 points.
    return camera.visibleRect().width * MapProjection::metersPerMapPoint(camera.centerCoordinate().latitude)
        / width * 170;
}

bool MapContainerView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_canvas && event->type() == QEvent::Resize)
        mapResized();
    if (watched == m_canvas && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        checkReady();
    if (watched != m_canvas && watched == m_sliderPanel->host()
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show
            || event->type() == QEvent::Hide))
        placeScaleBar();
    return QWidget::eventFilter(watched, event);
}

void MapContainerView::checkReady()
{
    // Size and visibility can arrive in either order, so the check runs on both events, and
    // m_ready lets mapBecameReady run only once.
    if (m_ready || !m_canvas->isVisible() || m_canvas->width() <= 0 || m_canvas->height() <= 0)
        return;
    m_ready = true;
    m_layout.container = { double(m_canvas->width()), double(m_canvas->height()) };
    if (mapBecameReady)
        mapBecameReady();
}

void MapContainerView::mapResized()
{
    const MapSize size { double(m_canvas->width()), double(m_canvas->height()) };
    if (m_loupe) {
        // A loupe that kept its size keeps its picture; one that shrank asks for a new outer
        // picture.
        const bool shrank = m_layout.resizeContainer(size);
        applyLayout();
        if (shrank && m_levels->loupeFollow.centre)
            m_levels->requestLoupeSnapshot(*m_levels->loupeFollow.centre, LoupeLevel::outer);
    } else {
        m_layout.container = size;
    }
    m_sliderPanel->place();
    updateScaleBar();
    // Pictures wait until the resize has rested.
    m_liveResize = true;
    m_resizeRest = m_clock->after(liveResizeRestMs, [this] {
        m_liveResize = false;
        m_levels->startPendingLoupeSnapshotIfIdle();
    });
}

// --- Scale bar

void MapContainerView::watchPanel()
{
    // The scale bar moves out of the panel's way.
    if (QWidget* host = m_sliderPanel->host())
        host->installEventFilter(this);
    // The panel may have been shown before the filter was in place, so the bar is moved once
    // directly. Repeated calls are fine: Qt keeps a filter installed twice as one.
    placeScaleBar();
}

void MapContainerView::updateScaleBar()
{
    if (m_scaleBar->isHidden() || m_levels->drawingPaused)
        return;
    const std::optional<double> mpp = MapScaleBar::metresPerPoint(m_motion.camera());
    if (!mpp)
        return;
    // The bar takes its new figures before it is placed, because placing reads its size hint.
    m_scaleBar->show(*mpp, UnitsPrefs::distance(m_defaults));
    placeScaleBar();
}

void MapContainerView::placeScaleBar()
{
    const QSize size = m_scaleBar->sizeHint();
    // Clear of the Loupe Zoom panel wherever it stands.
    std::optional<QRectF> panel;
    const QWidget* host = m_sliderPanel->host();
    if (host && host->isVisible())
        panel = QRectF(host->geometry());
    const QPointF at = MapScaleBar::origin(QSizeF(size), QSizeF(m_canvas->size()), panel);
    m_scaleBar->setGeometry(QRect(at.toPoint(), size));
}

void MapContainerView::setScaleBarVisible(bool visible)
{
    m_scaleBar->setHidden(!visible);
    if (visible) {
        // Raising the bar puts it over the loupe as well, so the loupe is raised again after it.
        m_scaleBar->raise();
        if (m_loupe)
            m_loupe->raise();
        updateScaleBar();
    } else {
        m_scaleTimer.reset();
    }
}

void MapContainerView::mapStartedMoving()
{
    // A running timer is left alone, so the bar refreshes at a steady pace however often this is
    // called during a move.
    if (m_scaleTimer || m_scaleBar->isHidden())
        return;
    armScaleTimer();
}

void MapContainerView::armScaleTimer()
{
    // Arms itself again after each refresh and so repeats until m_scaleTimer is reset: when the
    // region has changed, the bar is hidden or drawing pauses.
    m_scaleTimer = m_clock->after(scaleBarRefreshMs, [this] {
        updateScaleBar();
        armScaleTimer();
    });
}

void MapContainerView::regionChanged()
{
    m_scaleTimer.reset();
    updateScaleBar();
}

// --- Loupe

void MapContainerView::setLoupeVisible(bool visible)
{
    if (!visible) {
        if (!m_loupe)
            return;
        m_levels->loupeRemoved();
        m_sliderPanel->hide();
        // m_loupe is cleared before the widget goes, so the host's callbacks and the shadow
        // painting find no loupe from here on. deleteLater lets the widget finish an event it may
        // be handling.
        LoupeView* loupe = std::exchange(m_loupe, nullptr);
        loupe->hide();
        loupe->deleteLater();
        m_canvas->update();
        return;
    }
    // A request before the canvas is ready is dropped, not kept; mapBecameReady marks the moment
    // from which it works.
    if (m_loupe || !m_ready)
        return;
    m_levels->loupeShown();
    m_loupe = new LoupeView(this, m_canvas);
    QPointer<MapContainerView> self(this);
    m_loupe->onReset = [self] {
        if (self)
            self->resetLoupeFromContextMenu();
    };
    m_layout.container = { double(m_canvas->width()), double(m_canvas->height()) };
    // The layout has to stand before the levels are applied, since the host gives them the picture
    // sizes from it. Placing before show also keeps the loupe from appearing elsewhere first.
    placeLoupeFromPrefs();
    m_loupe->show();
    m_loupe->raise();
    m_levels->applyLoupeLevels();
    m_sliderPanel->container = this;
    m_sliderPanel->labelSide = 170;
    if (MapPrefs::showLoupeZoomPanel(m_defaults))
        m_sliderPanel->show();
    watchPanel();
    m_levels->syncPanel();
    m_levels->loupeFollowMainMap();
}

void MapContainerView::placeLoupeFromPrefs()
{
    if (!m_loupe)
        return;
    LoupeLayout::Stored stored;
    stored.size = MapPrefs::loupeSize(m_defaults);
    stored.position = MapPrefs::loupePosition(m_defaults);
    stored.innerSize = MapPrefs::loupeInnerSize(m_defaults);
    stored.innerPosition = MapPrefs::loupeInnerPosition(m_defaults);
    // The container comes first because the stored size and position are placed within it.
    m_layout.container = { double(m_canvas->width()), double(m_canvas->height()) };
    m_layout.placeFromPrefs(stored);
    applyLayout();
}

void MapContainerView::applyLayout()
{
    if (!m_loupe)
        return;
    const LoupeLayout& l = m_layout;
    const double h = l.container.height;
    // The layout counts y from the bottom, Qt from the top, so each rectangle is turned over
    // within its parent's height: in a container 600 high, y 50 and height 170 give a top of 600 -
    // 50 - 170 = 380. The inner picture is turned within the loupe, its grip within the inner
    // picture.
    const auto qt = [](const LoupeLayout::Rect& r, double height) {
        return QRect(qRound(r.x), qRound(height - r.y - r.height), qRound(r.width), qRound(r.height));
    };
    m_loupe->setGeometry(qt(l.loupe, h));
    m_loupe->innerImageView()->setGeometry(qt(l.inner, l.loupe.height));
    m_loupe->innerImageView()->grip->setGeometry(qt(l.innerGrip, l.inner.height));
    m_loupe->dragHandle()->setGeometry(0, 0, qRound(l.loupe.width), int(LoupeLayout::gripSize));
    LoupeResizeGrip* grip = m_loupe->resizeGrip();
    grip->setGeometry(qt(l.grip, l.loupe.height));
    // This runs at every step of a drag, so the corner is compared first and the grip updated only
    // when it changes sides.
    if (grip->cornerOnLeft != l.gripCornerOnLeft || grip->cornerOnBottom != l.gripCornerOnBottom) {
        grip->cornerOnLeft = l.gripCornerOnLeft;
        grip->cornerOnBottom = l.gripCornerOnBottom;
        grip->update();
    }
    m_loupe->update();
    m_canvas->update();
}

void MapContainerView::resetLoupeFromContextMenu()
{
    for (const QString& key : MapPrefs::loupeGeometryKeys())
        m_defaults.remove(key);
    replaceLoupeFromPrefs();
}

void MapContainerView::replaceLoupeFromPrefs()
{
    placeLoupeFromPrefs();
    // The geometry may have changed the picture sizes, so what was shown is forgotten and both
    // levels are requested again, if a centre is known.
    m_levels->forgetShown();
    if (m_loupe && m_levels->loupeFollow.centre)
        m_levels->requestBothLoupeSnapshots(*m_levels->loupeFollow.centre);
}

void MapContainerView::applyLoupeStyle(MapStyle style)
{
    m_levels->applyLoupeStyle(style);
}

void MapContainerView::selectLoupePositions(const QList<Coordinate>& positions)
{
    if (!m_loupe)
        return;
    if (m_levels->loupeFollow.select(positions) && m_levels->loupeFollow.centre)
        m_levels->requestBothLoupeSnapshots(*m_levels->loupeFollow.centre);
}

void MapContainerView::syncLoupeZoomPanelVisibility()
{
    if (m_loupe && MapPrefs::showLoupeZoomPanel(m_defaults)) {
        m_sliderPanel->show();
        watchPanel();
        m_levels->syncPanel();
    } else {
        m_sliderPanel->hide();
    }
}

std::optional<MainMapFit::LoupeArea> MapContainerView::loupeArea() const
{
    if (!m_loupe)
        return std::nullopt;
    // Taken from the widgets, so both rectangles count y from the top, unlike m_layout.
    const QRect g = m_loupe->geometry();
    return MainMapFit::LoupeArea { { double(g.x()), double(g.y()), double(g.width()), double(g.height()) },
        { 0, 0, double(m_canvas->width()), double(m_canvas->height()) } };
}

void MapContainerView::setDrawingPaused(bool paused)
{
    if (m_levels->drawingPaused == paused)
        return;
    // updateScaleBar does nothing while this is set, so it has to be cleared before the catching
    // up below. Hiding the canvas hides the loupe and the bar with it, as they are its children.
    m_levels->drawingPaused = paused;
    m_canvas->setVisible(!paused);
    if (paused) {
        m_scaleTimer.reset();
        return;
    }
    updateScaleBar();
    m_levels->startPendingLoupeSnapshotIfIdle();
}

// --- Gestures

MapPoint MapContainerView::upInMap(QPoint at) const
{
    // In a container 600 high, a pointer 20 below the top edge has y 580.
    return { double(at.x()), m_layout.container.height - at.y() };
}

MapPoint MapContainerView::upInLoupe(QPoint at) const
{
    return { double(at.x()), m_layout.loupe.height - at.y() };
}

void MapContainerView::dragLoupeStart(QPoint at)
{
    // m_grab holds the way from the pointer to the loupe's origin, so the loupe does not jump to
    // the pointer. A loupe at (250, 300) grabbed at (300, 400) gives (-50, -100); moving the
    // pointer to (320, 410) then asks for (270, 310). The four gestures share m_grab, so each
    // start has to set it before its moves.
    const MapPoint p = upInMap(at);
    m_grab = { m_layout.loupe.x - p.x, m_layout.loupe.y - p.y };
}

void MapContainerView::dragLoupeTo(QPoint at)
{
    if (!m_loupe)
        return;
    const MapPoint p = upInMap(at);
    m_layout.moveLoupe({ p.x + m_grab.x, p.y + m_grab.y });
    applyLayout();
}

void MapContainerView::dragLoupeEnd()
{
    if (!m_loupe)
        return;
    // Ending the drag may change the layout, so it is applied again. Without a centre the stored
    // position stays as it was.
    const std::optional<MapPoint> centre = m_layout.loupeDragEnded();
    applyLayout();
    if (centre)
        m_defaults.set(kFrame, pair(*centre));
}

void MapContainerView::resizeLoupeStart(QPoint at)
{
    // The grip's corner varies, so the layout says which one follows the pointer; without one,
    // m_grab is left alone.
    const std::optional<MapPoint> corner = m_layout.gripCornerPoint();
    if (!m_loupe || !corner)
        return;
    const MapPoint p = upInMap(at);
    m_grab = { corner->x - p.x, corner->y - p.y };
}

void MapContainerView::resizeLoupeTo(QPoint at)
{
    if (!m_loupe)
        return;
    const MapPoint p = upInMap(at);
    m_layout.resizeLoupe({ p.x + m_grab.x, p.y + m_grab.y });
    applyLayout();
}

void MapContainerView::resizeLoupeEnd()
{
    if (!m_loupe)
        return;
    const std::optional<LoupeLayout::SizeAndPlace> end = m_layout.loupeResizeEnded();
    applyLayout();
    if (!end)
        return;
    // Size and position are stored together, because a resize can move the loupe's position too.
    // The new picture is requested only here, not at each step of the resize.
    m_defaults.set(QStringLiteral("VT.map.loupeWidth"), end->size.width);
    m_defaults.set(QStringLiteral("VT.map.loupeHeight"), end->size.height);
    m_defaults.set(kFrame, pair(end->position));
    if (m_levels->loupeFollow.centre)
        m_levels->requestLoupeSnapshot(*m_levels->loupeFollow.centre, LoupeLevel::outer);
}

void MapContainerView::dragInnerStart(QPoint at)
{
    // The inner picture is placed within the loupe, so its gestures take points relative to the
    // loupe, not the map.
    const MapPoint p = upInLoupe(at);
    m_grab = { m_layout.inner.x - p.x, m_layout.inner.y - p.y };
}

void MapContainerView::dragInnerTo(QPoint at)
{
    if (!m_loupe)
        return;
    const MapPoint p = upInLoupe(at);
    m_layout.moveInner({ p.x + m_grab.x, p.y + m_grab.y });
    applyLayout();
}

void MapContainerView::dragInnerEnd()
{
    if (!m_loupe)
        return;
    if (const std::optional<MapPoint> centre = m_layout.innerDragEnded())
        m_defaults.set(kInnerPos, pair(*centre));
}

void MapContainerView::resizeInnerStart(QPoint at)
{
    const MapPoint p = upInLoupe(at);
    // With y counted upwards, maxX and y are the bottom right corner, the one the inner picture is
    // resized by.
    m_grab = { m_layout.inner.maxX() - p.x, m_layout.inner.y - p.y };
}

void MapContainerView::resizeInnerTo(QPoint at)
{
    if (!m_loupe)
        return;
    const MapPoint p = upInLoupe(at);
    m_layout.resizeInner({ p.x + m_grab.x, p.y + m_grab.y });
    applyLayout();
}

void MapContainerView::resizeInnerEnd()
{
    if (!m_loupe)
        return;
    const std::optional<LoupeLayout::SizeAndPlace> end = m_layout.innerResizeEnded();
    applyLayout();
    if (!end)
        return;
    m_defaults.set(QStringLiteral("VT.map.loupeInnerWidth"), end->size.width);
    m_defaults.set(QStringLiteral("VT.map.loupeInnerHeight"), end->size.height);
    m_defaults.set(kInnerPos, pair(end->position));
    // Only the inner picture has a new size, so the outer one is not requested.
    if (m_levels->loupeFollow.centre)
        m_levels->requestLoupeSnapshot(*m_levels->loupeFollow.centre, LoupeLevel::inner);
}

} // namespace vt
