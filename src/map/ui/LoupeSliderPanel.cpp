/*
 * Shows the Loupe Zoom panel over the map, lets it be dragged and collapsed, and carries its
 * settings between the user defaults, the two slider rows and the container's loupe levels. show()
 * builds the host view once; applyCollapsedState() rebuilds the host's contents each time, so the
 * row pointers are null while collapsed. Live slider changes stay inside the panel, commits go to
 * the levels, and sync() writes given values into the rows. The host needs its final size before
 * place() positions it from the stored offset.
 */
#include "map/ui/LoupeSliderPanel.h"

#include "capture/UnitsPrefs.h"
#include "map/LoupePanelPlacement.h"
#include "map/LoupeZoom.h"
#include "map/MapPrefs.h"
#include "map/MapWords.h"
#include "map/ui/LoupeZoomPanel.h"
#include "map/ui/MapContainerView.h"
#include "platform/UserDefaults.h"

#include <QButtonGroup>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace vt {

namespace {

const QString kCollapsed = QStringLiteral("VT.map.loupeSliderCollapsed");
const QString kSpot = QStringLiteral("VT.map.loupePanelSpot");
const QString kLevels = QStringLiteral("VT.map.loupeLevels");

LoupePanelPlacement::Area areaOf(const QWidget* parent)
{
    return { 0, 0, double(parent->width()), double(parent->height()) };
}

// Between the parent's y-down rectangles and the placement's y-up points.
QPoint originOf(const QWidget* parent, MapPoint upOrigin, QSize size)
{
    // In a parent 600 high, a panel 78 high with its lower edge at y = 500 upwards gets its top at
    // 600 - 500 - 78 = 22 downwards.
    return QPoint(qRound(upOrigin.x), qRound(parent->height() - upOrigin.y - size.height()));
}

} // namespace

LoupePanelHostView::LoupePanelHostView(QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(false);
}

void LoupePanelHostView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    if (collapsed) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0.46f, 0.54f, 0.65f));
        p.drawRoundedRect(r, 1.5, 1.5);
        p.fillRect(QRectF(0, 0, r.width(), 1), QColor(255, 255, 255, 140));
        p.fillRect(QRectF(0, 0, 1, r.height()), QColor(255, 255, 255, 140));
        p.fillRect(QRectF(0, r.height() - 1, r.width(), 1), QColor(0, 0, 0, 115));
        p.fillRect(QRectF(r.width() - 1, 0, 1, r.height()), QColor(0, 0, 0, 115));
        p.setPen(QPen(QColor(0, 0, 0, 190), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 1.5, 1.5);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::Window));
    p.drawRoundedRect(r, 8, 8);
    // Two tones, so the panel's edge shows over any map.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 190), 1));
    // Half a point in, a 1-wide pen covers whole pixels instead of straddling the edge and being
    // cut off.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.setPen(QPen(QColor(255, 255, 255, 178), 1));
    p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 7, 7);
}

void LoupePanelHostView::mousePressEvent(QMouseEvent* event)
{
    if (!parentWidget() || event->button() != Qt::LeftButton)
        return;
    m_grab = mapToParent(event->position().toPoint()) - pos();
    m_dragged = false;
}

void LoupePanelHostView::mouseMoveEvent(QMouseEvent* event)
{
    if (!parentWidget() || !m_grab)
        return;
    m_dragged = true;
    // Parent coordinates are needed because the view itself moves under the pointer; subtracting
    // the grab point keeps the spot first pressed beneath it.
    const QPoint wanted = mapToParent(event->position().toPoint()) - *m_grab;
    const QWidget* area = parentWidget();
    // Offsets count y upwards from the parent's top, so a wanted top of 30 becomes -30.
    const LoupePanelPlacement::Offset offset { double(wanted.x()), -double(wanted.y()) };
    const MapPoint up
        = LoupePanelPlacement::origin(offset, { double(width()), double(height()) }, areaOf(area));
    move(originOf(area, up, size()));
}

void LoupePanelHostView::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_grab)
        return;
    // Must come before the callbacks: a click expands the panel through setCollapsed(), whose
    // place() does nothing while the view is grabbed.
    m_grab.reset();
    if (m_dragged) {
        if (onDragEnded)
            onDragEnded();
    } else if (collapsed && onClickCollapsed) {
        onClickCollapsed();
    }
}

void LoupePanelHostView::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

LoupeSliderPanel::LoupeSliderPanel(UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
}

bool& LoupeSliderPanel::hasShownThisSession()
{
    static bool shown = false;
    return shown;
}

void LoupeSliderPanel::show()
{
    if (!container)
        return;
    if (!m_host)
        makeHost();
    // The first show of the run restores the saved collapsed state. Later ones open the panel
    // expanded and overwrite what was saved. The flag is shared by all panels in the process.
    if (!hasShownThisSession()) {
        isCollapsed = m_defaults.boolValue(kCollapsed);
    } else {
        isCollapsed = false;
        m_defaults.set(kCollapsed, false);
    }
    hasShownThisSession() = true;
    wantsShowing = true;
    m_host->show();
    m_host->raise();
    // Sets the host's size, which place() needs. wantsShowing has to be true by now too, or
    // place() returns at once.
    applyCollapsedState();
    place();
}

void LoupeSliderPanel::hide()
{
    wantsShowing = false;
    if (m_host)
        m_host->hide();
}

void LoupeSliderPanel::makeHost()
{
    m_host = new LoupePanelHostView(container->overlayParent());
    m_host->resize(expandedWidth, expandedHeight);
    // The overlay parent owns the host, so the host can outlive this object; the guarded pointer
    // then turns its callbacks into no-ops.
    QPointer<LoupeSliderPanel> self(this);
    m_host->onClickCollapsed = [self] {
        if (self)
            self->setCollapsed(false);
    };
    m_host->onDragEnded = [self] {
        if (self)
            self->storeSpot();
    };
}

void LoupeSliderPanel::storeSpot()
{
    if (!m_host || !m_host->parentWidget())
        return;
    // Left edge from the left, top edge from the top (0 or less inside).
    m_defaults.set(
        kSpot, PlistValue::Array { PlistValue(double(m_host->x())), PlistValue(-double(m_host->y())) });
}

void LoupeSliderPanel::applyCollapsedState()
{
    if (!m_host)
        return;
    // The top left corner stays fixed while the size changes; callers run place() afterwards to
    // position the new size.
    const QPoint topLeft = m_host->pos();
    // The rows and the levels control go with the expanded view they live in.
    for (QWidget* child : m_host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    // These pointed into the deleted view. Null is what sync() tests to skip a collapsed panel.
    m_outerRow = nullptr;
    m_innerRow = nullptr;
    m_levels = nullptr;
    const QSize size
        = isCollapsed ? QSize(collapsedSide, collapsedSide) : QSize(expandedWidth, expandedHeight);
    m_host->collapsed = isCollapsed;
    m_host->setGeometry(QRect(topLeft, size));
    if (!isCollapsed) {
        // A child made while its parent is already visible stays hidden until shown. The new rows
        // start at index 0 with empty readouts, hence the sync that follows.
        makeExpandedView(size)->show();
        if (container)
            container->levels().syncPanel();
    }
    m_host->update();
}

QWidget* LoupeSliderPanel::makeExpandedView(QSize size)
{
    auto* view = new QWidget(m_host);
    view->setGeometry(QRect(QPoint(), size));
    const int w = size.width();
    QFont small = view->font();
    small.setPixelSize(10);

    auto* collapse = new QToolButton(view);
    collapse->setGeometry(8, 7, 10, 10);
    collapse->setToolTip(MapWords::collapsePanel());
    collapse->setAccessibleName(MapWords::collapsePanel());
    collapse->setFocusPolicy(Qt::NoFocus);
    connect(collapse, &QToolButton::clicked, this, [this] { setCollapsed(true); });

    auto* title = new QLabel(MapWords::loupeZoom(), view);
    QFont bold = small;
    bold.setPixelSize(11);
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    title->setGeometry(24, 4, 150, 14);

    m_levels = new QButtonGroup(view);
    m_levels->setExclusive(true);
    for (int i = 0; i < 2; ++i) {
        auto* segment = new QToolButton(view);
        segment->setText(QString::number(i + 1));
        segment->setCheckable(true);
        segment->setFont(small);
        segment->setFocusPolicy(Qt::NoFocus);
        segment->setGeometry(w - 66 + i * 29, 3, 29, 18);
        m_levels->addButton(segment, i);
    }
    // Button ids 0 and 1 stand for one and two levels; any stored value but 1 counts as two.
    // setChecked() does not emit idClicked, so this does not run levelsChanged().
    m_levels->button(m_defaults.integer(kLevels) == 1 ? 0 : 1)->setChecked(true);
    connect(m_levels, &QButtonGroup::idClicked, this, [this](int id) { levelsChanged(id); });

    QPointer<LoupeSliderPanel> self(this);
    m_outerRow
        = new LoupeZoomPanel(QRect(8, 24, w - 16, 22), LoupeZoom::stepCount, 0, MapWords::outerLevel(), view);
    m_innerRow
        = new LoupeZoomPanel(QRect(8, 50, w - 16, 22), LoupeZoom::stepCount, 0, MapWords::innerLevel(), view);
    m_outerRow->onLiveChange = [self](int i) {
        if (self)
            self->outerLive(i);
    };
    m_innerRow->onLiveChange = [self](int i) {
        if (self)
            self->innerLive(i);
    };
    m_outerRow->onCommit = [self](int v) {
        if (self)
            self->outerCommit(v);
    };
    m_innerRow->onCommit = [self](int i) {
        if (self)
            self->innerCommit(i);
    };
    // Makes the style handler for one level. An empty style comes from the row's first entry. The
    // choice is saved first, then a new picture of that level alone is requested, provided the
    // loupe has a centre.
    const auto styleChange = [self](LoupeLevel level) {
        return [self, level](std::optional<MapStyle> style) {
            if (!self)
                return;
            if (level == LoupeLevel::outer)
                MapPrefs::setLoupeOuterStyle(self->m_defaults, style);
            else
                MapPrefs::setLoupeInnerStyle(self->m_defaults, style);
            MapContainerView* c = self->container.data();
            if (c && c->levels().loupeFollow.centre)
                c->levels().requestLoupeSnapshot(*c->levels().loupeFollow.centre, level);
        };
    };
    m_outerRow->onStyleChange = styleChange(LoupeLevel::outer);
    m_innerRow->onStyleChange = styleChange(LoupeLevel::inner);
    return view;
}

QString LoupeSliderPanel::distanceText(int index) const
{
    // The unit preference is read on every call, so a change shows with the next readout.
    return LoupeZoom::distanceText(index, labelSide, UnitsPrefs::distance(m_defaults));
}

// Copies the given state into the rows without echo: setIndex() blocks the slider's signals, so no
// live change or commit comes back. The ranges are kept for later moves by the user; setIndex()
// itself does not clamp to them.
void LoupeSliderPanel::sync(int outerIndex, int innerIndex, int floor)
{
    if (!m_outerRow || !m_innerRow)
        return;
    m_outerRow->range = LoupePanelRules::outerRange(floor);
    m_innerRow->range = LoupePanelRules::innerRange(floor);
    m_outerRow->setIndex(outerIndex);
    m_innerRow->setIndex(innerIndex);
    m_outerRow->setReadout(distanceText(outerIndex));
    m_innerRow->setReadout(distanceText(innerIndex));
    m_outerRow->setStyleSelection(MapPrefs::loupeOuterStyle(m_defaults));
    m_innerRow->setStyleSelection(MapPrefs::loupeInnerStyle(m_defaults));
    const bool two = m_defaults.integer(kLevels) != 1;
    m_innerRow->setRowEnabled(two);
    if (m_levels)
        m_levels->button(two ? 1 : 0)->setChecked(true);
}

// Runs on each live change of the outer slider and touches only the panel. When innerPushedBy()
// returns an index, the inner row jumps to it; that move is silent, so innerLive() does not push
// back.
void LoupeSliderPanel::outerLive(int i)
{
    m_outerRow->setReadout(distanceText(i));
    if (const std::optional<int> pushed
        = LoupePanelRules::innerPushedBy(i, m_innerRow->index(), m_innerRow->range)) {
        m_innerRow->setIndex(*pushed);
        m_innerRow->setReadout(distanceText(*pushed));
    }
}

void LoupeSliderPanel::innerLive(int i)
{
    m_innerRow->setReadout(distanceText(i));
    if (const std::optional<int> pushed
        = LoupePanelRules::outerPushedBy(i, m_outerRow->index(), m_outerRow->range)) {
        m_outerRow->setIndex(*pushed);
        m_outerRow->setReadout(distanceText(*pushed));
    }
}

// Takes the inner index and the floor from the levels, not from the rows, which may show values
// pushed during the drag but not yet applied. Both resulting indices are applied together.
void LoupeSliderPanel::outerCommit(int v)
{
    MapContainerView* c = container.data();
    if (!c)
        return;
    LoupeLevels& levels = c->levels();
    const auto [outer, inner]
        = LoupePanelRules::outerCommit(v, levels.loupeFloorIndex(), levels.loupeInnerSpanIndex);
    levels.applyZoom(outer, inner);
}

void LoupeSliderPanel::innerCommit(int i)
{
    MapContainerView* c = container.data();
    if (!c)
        return;
    LoupeLevels& levels = c->levels();
    const auto [outer, inner] = LoupeFollow::innerSlider(i, levels.loupeSpanIndex, levels.loupeFloorIndex());
    levels.applyZoom(outer, inner);
}

// Segment 0 means one level, any other two. The inner row is enabled or disabled at once, even
// without a container.
void LoupeSliderPanel::levelsChanged(int segment)
{
    const int n = segment != 0 ? 2 : 1;
    m_defaults.set(kLevels, n);
    if (m_innerRow)
        m_innerRow->setRowEnabled(n != 1);
    if (MapContainerView* c = container.data())
        c->levels().applyLoupeLevels();
}

void LoupeSliderPanel::setCollapsed(bool collapsed)
{
    isCollapsed = collapsed;
    m_defaults.set(kCollapsed, collapsed);
    // Order matters: the rebuild sets the new size, place() works with that size and the stored
    // offset, and storeSpot() then saves where the panel ended up.
    applyCollapsedState();
    if (m_host && container) {
        place();
        storeSpot();
    }
}

// A panel that is showing is also expanded; a hidden one only forgets its spot and keeps its
// collapsed state. The spot is removed before place(), which would otherwise put the panel back
// there.
void LoupeSliderPanel::resetPositionToDefault()
{
    if (wantsShowing && m_host) {
        isCollapsed = false;
        m_defaults.set(kCollapsed, false);
        applyCollapsedState();
        m_defaults.remove(kSpot);
        place();
        return;
    }
    m_defaults.remove(kSpot);
}

void LoupeSliderPanel::place()
{
    // While the user holds the panel, placing it would pull it from under the pointer.
    if (!wantsShowing || !m_host || !container || m_host->grabbed())
        return;
    const std::optional<MapPoint> stored = MapPrefs::loupePanelOffset(m_defaults);
    LoupePanelPlacement::Offset offset;
    if (stored)
        offset = { stored->x, stored->y };
    QWidget* area = m_host->parentWidget();
    const MapPoint up = LoupePanelPlacement::origin(
        offset, { double(m_host->width()), double(m_host->height()) }, areaOf(area));
    const QPoint origin = originOf(area, up, m_host->size());
    if (origin != m_host->pos())
        m_host->move(origin);
}

} // namespace vt
