#include "map/ui/MapWindowController.h"

#include "library/ImageLibrary.h"
#include "map/MapClock.h"
#include "map/MapPinCoordinator.h"
#include "map/MapSlideshow.h"
#include "map/MapWindowFrame.h"
#include "map/MapWords.h"
#include "map/ui/LoupePanelMenu.h"
#include "map/ui/LoupeSliderPanel.h"
#include "map/ui/MapContainerView.h"
#include "map/ui/MapFollowedWindow.h"
#include "map/ui/MapLocationView.h"
#include "map/ui/MapPinView.h"
#include "map/ui/MapWindow.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/WindowOrder.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace vt {

namespace {

QList<MapWindowController*>& maps()
{
    static QList<MapWindowController*> list;
    return list;
}

// What the map shows of a show when it starts following it.
std::optional<QUuid> runningItem(const MapSlideshow* show)
{
    return show && show->isRunning() ? show->currentID() : std::nullopt;
}

bool shows(const QWidget* window)
{
    return window && window->isVisible() && !window->isMinimized();
}

MapFollowedWindow* frontCatalogWindow(const QWidget* except = nullptr)
{
    for (QWidget* window : WindowOrder::shared().orderedWindows()) {
        if (window == except || !window->isVisible())
            continue;
        if (MapFollowedWindow* catalog = MapFollowedWindow::of(window))
            return catalog;
    }
    return nullptr;
}

} // namespace

const QList<MapWindowController*>& MapWindowController::openMaps()
{
    return maps();
}

void MapWindowController::syncLoupePositionInEveryMap()
{
    for (MapWindowController* m : maps()) {
        if (MapContainerView* container = m->mapContainer())
            container->replaceLoupeFromPrefs();
    }
}

MapContainerView* MapWindowController::mapContainer() const
{
    return m_content && !m_closed ? &m_content->pinView().container() : nullptr;
}

MapWindowController* MapWindowController::map(MapFollowedWindow* catalog)
{
    const MapWindowsMode mode = MapPrefs::mapWindows(UserDefaults::shared());
    for (MapWindowController* m : maps()) {
        if (mode == MapWindowsMode::oneForAll)
            return m;
        if (catalog && m->followed() == catalog)
            return m;
    }
    return nullptr;
}

bool MapWindowController::isShowingMap(MapFollowedWindow* catalog)
{
    const MapWindowController* m = map(catalog);
    return m && shows(m->window());
}

void MapWindowController::toggle(MapFollowedWindow* catalog, std::shared_ptr<MapClock> clock)
{
    watchMapWindowsSetting();
    const MapWindowsMode mode = MapPrefs::mapWindows(UserDefaults::shared());
    MapWindowController* existing = nullptr;
    for (MapWindowController* m : maps()) {
        if (mode == MapWindowsMode::oneForAll || m->followed() == catalog) {
            existing = m;
            break;
        }
    }
    if (existing && shows(existing->window())) {
        existing->close();
        return;
    }
    if (!existing) {
        existing = new MapWindowController(catalog, mode, std::move(clock));
        maps().append(existing);
    }
    existing->follow(catalog);
    existing->present();
}

void MapWindowController::watchMapWindowsSetting()
{
    static bool installed = false;
    if (std::exchange(installed, true))
        return;
    NotificationCenter::shared().observe(MapPrefs::changed(), nullptr, [](const Notification& n) {
        const QVariant what = n.userInfo.value(MapPrefs::whatKey());
        if (what.typeId() == QMetaType::QString
            && what.toString() == MapPrefs::text(MapPrefs::What::mapWindows))
            mapWindowsSettingChanged();
    });
}

void MapWindowController::mapWindowsSettingChanged()
{
    if (maps().isEmpty())
        return;
    bool anyVisible = false;
    for (MapWindowController* m : maps())
        anyVisible = anyVisible || (m->window() && m->window()->isVisible());
    const QList<MapWindowController*> all = maps();
    // The map made in the new mode keeps the clock of the ones it replaces.
    const std::shared_ptr<MapClock> clock = all.first()->m_clock;
    for (MapWindowController* m : all)
        m->close();
    if (!anyVisible)
        return;
    if (MapFollowedWindow* front = frontCatalogWindow())
        toggle(front, clock);
}

MapWindowController::MapWindowController(
    MapFollowedWindow* following, MapWindowsMode mode, std::shared_ptr<MapClock> clock)
    : m_mode(mode)
    , m_clock(clock ? std::move(clock) : MapClock::system())
{
    m_followed = following ? following->mapFollowedWidget() : nullptr;
    m_library = following ? following->mapLibrary() : nullptr;

    m_window = new MapWindow(m_clock);
    m_window->setWindowTitle(MapWords::windowTitle());
    m_window->setMinimumSize(360, 300);
    m_window->resize(520, 440);
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = new MapLocationView(m_clock, m_window);
    layout->addWidget(m_content);
    m_window->followed = [this] { return followed(); };
    m_window->commands = this;
    m_content->pinView().coordinator().slideshowRunningNow = [this] {
        const MapSlideshow* show = slideshow();
        return show && show->isRunning();
    };

    UserDefaults& defaults = UserDefaults::shared();
    m_savedFrameToRestore = MapWindowFrame::floatingFrame(defaults.string(MapWindowFrame::key()));
    if (m_savedFrameToRestore) {
        m_window->setGeometry(m_savedFrameToRestore->toRect());
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), m_window->size());
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }

    m_settledSlideshowOverrideID = runningItem(slideshow());
    refreshMapContent();

    NotificationCenter::shared().observe(MapPrefs::changed(), m_window, [this](const Notification& n) {
        const QVariant what = n.userInfo.value(MapPrefs::whatKey());
        // The Loupe Zoom panel is the loupe's; every other change redraws the map.
        if (what.typeId() == QMetaType::QString
            && what.toString() == MapPrefs::text(MapPrefs::What::showLoupeZoomPanel)) {
            if (MapContainerView* container = mapContainer())
                container->syncLoupeZoomPanelVisibility();
            return;
        }
        refreshMapContent();
    });
    if (m_mode == MapWindowsMode::oneForAll) {
        m_connections << connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow*) {
            if (MapFollowedWindow* catalog = MapFollowedWindow::of(QApplication::activeWindow()))
                follow(catalog);
        });
    }
    m_connections << connect(m_window, &MapWindow::closing, this, [this] { windowWillClose(); });
    m_connections << connect(m_window, &MapWindow::moved, this, [this] {
        if (m_window->isVisible())
            saveFrame();
    });
    m_window->installEventFilter(this);
    subscribeToFollowedCatalog();
}

MapWindowController::~MapWindowController()
{
    maps().removeAll(this);
    delete m_window;
}

MapFollowedWindow* MapWindowController::followed() const
{
    return MapFollowedWindow::of(m_followed.data());
}

ImageLibrary* MapWindowController::library() const
{
    return m_library.data();
}

MapSlideshow* MapWindowController::slideshow() const
{
    MapFollowedWindow* catalog = followed();
    return catalog ? catalog->mapSlideshow() : nullptr;
}

void MapWindowController::follow(MapFollowedWindow* catalog)
{
    if (catalog) {
        if (followed() == catalog)
            return;
        if (m_followed)
            m_followed->removeEventFilter(this);
        m_followed = catalog->mapFollowedWidget();
        m_library = catalog->mapLibrary();
    } else {
        if (!m_followed && !m_library)
            return;
        if (m_followed)
            m_followed->removeEventFilter(this);
        m_followed = nullptr;
        m_library = nullptr;
    }
    m_settledSlideshowOverrideID = runningItem(slideshow());
    subscribeToFollowedCatalog();
    refreshMapContent();
}

void MapWindowController::dropCatalogSubscriptions()
{
    for (const QMetaObject::Connection& c : std::as_const(m_catalogConnections))
        disconnect(c);
    m_catalogConnections.clear();
    m_slideshowChanges.cancel();
    m_slideshowDelivery.reset();
    m_slideshowSettle.reset();
}

void MapWindowController::subscribeToFollowedCatalog()
{
    dropCatalogSubscriptions();
    m_slideshowSeen.reset();
    QWidget* window = m_followed.data();
    if (!window)
        return;
    window->installEventFilter(this);
    if (m_mode == MapWindowsMode::eachCatalog) {
        const auto retitle = [this] {
            const MapFollowedWindow* catalog = followed();
            m_window->setWindowTitle(MapWords::windowTitle(catalog ? catalog->mapCatalogName() : QString()));
        };
        retitle();
        m_catalogConnections << connect(window, &QWidget::windowTitleChanged, this, retitle);
    }
    // The library's own changes reach the content through its observation of the library.
    if (m_library)
        followSlideshow();
}

void MapWindowController::followSlideshow()
{
    MapSlideshow* show = slideshow();
    if (!show)
        return;
    // The show tells before it stores: its new state is read a turn later.
    const auto deliver = [this] {
        if (!m_slideshowDelivery)
            m_slideshowDelivery = m_clock->after(0, [this] {
                m_slideshowDelivery.reset();
                slideshowChanged();
            });
    };
    m_slideshowChanges = show->subscribe(deliver);
    deliver();
}

void MapWindowController::slideshowChanged()
{
    const std::optional<QUuid> item = MapSlideshow::itemToShow(slideshow());
    if (m_slideshowSeen && *m_slideshowSeen == item)
        return;
    m_slideshowSeen = item;
    // Each new item starts the wait again: the map moves only to an item that stays.
    m_slideshowSettle = m_clock->after(slideshowSettleMs, [this, item] {
        m_settledSlideshowOverrideID = item;
        refreshMapContent();
    });
}

bool MapWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Show
            || event->type() == QEvent::Hide) {
            // A minimised or hidden map draws nothing; it draws again when seen.
            m_content->pinView().setDrawingPaused(!shows(m_window));
        }
        return false;
    }
    if (watched == m_followed.data()) {
        // A window the application hides or closes, not one the desktop minimises.
        if ((event->type() == QEvent::Hide && !event->spontaneous()) || event->type() == QEvent::Destroy)
            followedClosing();
    }
    return false;
}

void MapWindowController::followedClosing()
{
    QWidget* closing = m_followed.data();
    if (m_mode == MapWindowsMode::eachCatalog) {
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    follow(frontCatalogWindow(closing));
}

void MapWindowController::present()
{
    if (!m_window)
        return;
    m_window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->show();
    m_window->raise();
    restoreFrameOnFirstShow();
    QPointer<MapWindowController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_window || !self->m_window->isVisible())
            return;
        for (QWidget* window : WindowOrder::shared().orderedWindows()) {
            if (qobject_cast<MapWindow*>(window)) {
                if (window != self->m_window)
                    self->m_window->raise();
                return;
            }
        }
        self->m_window->raise();
    });
}

void MapWindowController::restoreFrameOnFirstShow()
{
    if (std::exchange(m_hasShown, true))
        return;
    if (m_savedFrameToRestore)
        m_window->setGeometry(m_savedFrameToRestore->toRect());
    if (m_mode == MapWindowsMode::eachCatalog) {
        const QList<MapWindowController*>& all = maps();
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            MapWindowController* other = *it;
            if (other == this || !other->m_window || !other->m_window->isVisible())
                continue;
            m_window->move(other->m_window->frameGeometry().topLeft() + QPoint(28, 28));
            break;
        }
    }
    // Onto a screen, and never larger than it: shrunk where it does not fit.
    WindowPlacement::snapOntoVisibleScreenIfNeeded(m_window);
    WindowPlacement::fitOntoScreen(m_window);
}

void MapWindowController::saveFrame()
{
    // A frame the desktop laid out (tiled, maximised) is not the window's own.
    const std::optional<QRect> own = WindowPlacement::ownFrame(m_window);
    if (!own)
        return;
    const QScreen* screen = m_window->screen();
    const QRectF area = screen ? QRectF(screen->availableGeometry()) : QRectF();
    UserDefaults::shared().set(MapWindowFrame::key(), MapWindowFrame::text(QRectF(*own), area));
}

void MapWindowController::refreshMapContent()
{
    if (m_closed || !m_content)
        return;
    const UserDefaults& d = UserDefaults::shared();
    MapLocationView::Inputs inputs;
    inputs.library = m_library.data();
    MapFollowedWindow* catalog = followed();
    inputs.pictures = catalog && m_library ? catalog->mapPictures() : nullptr;
    inputs.slideshowCurrentID = m_settledSlideshowOverrideID;
    inputs.style = MapPrefs::mapStyle(d);
    inputs.thumbnailBelowPin = MapPrefs::thumbnailBelowPin(d);
    inputs.slideshowTravelStyle = MapPrefs::slideshowTravelStyle(d);
    inputs.manualTravelStyle = MapPrefs::manualTravelStyle(d);
    inputs.showsScaleBar = MapPrefs::showsScaleBar(d);
    inputs.showLoupe = MapPrefs::showLoupe(d);
    m_content->setInputs(inputs);
}

void MapWindowController::close()
{
    if (m_closed || !m_window)
        return;
    m_window->close();
}

void MapWindowController::windowWillClose()
{
    if (std::exchange(m_closed, true))
        return;
    saveFrame();
    if (MapContainerView* container = mapContainer())
        container->sliderPanel().hide();
    dropCatalogSubscriptions();
    if (m_followed)
        m_followed->removeEventFilter(this);
    maps().removeAll(this);
    m_window->hide();
    deleteLater();
}

bool MapWindowController::answers(const QString& action) const
{
    static const QSet<QString> actions { QStringLiteral("toggleMapWindow:"), QStringLiteral("setMapStyle:"),
        QStringLiteral("toggleMapLoupe:"), QStringLiteral("resetLoupePosition:"),
        QStringLiteral("toggleLoupeZoomPanel:"), QStringLiteral("toggleLoupePanelCollapsed:"),
        QStringLiteral("resetLoupePanelPosition:") };
    return actions.contains(action);
}

bool MapWindowController::validateMenuItem(MenuItemState& item)
{
    const UserDefaults& d = UserDefaults::shared();
    const QString& a = item.action;
    item.enabled = true;
    if (a == u"toggleMapWindow:") {
        item.title = QStringLiteral("Hide Map");
    } else if (a == u"setMapStyle:") {
        const QVariant raw = item.representedObject;
        item.checked = raw.typeId() == QMetaType::QString
            && raw.toString() == MapKinds::rawValue(MapPrefs::mapStyle(d));
    } else if (a == u"toggleMapLoupe:") {
        item.checked = MapPrefs::showLoupe(d);
    } else if (a == u"resetLoupePosition:") {
        item.enabled = MapPrefs::showLoupe(d);
    } else if (a == u"toggleLoupeZoomPanel:") {
        item.checked = MapPrefs::showLoupeZoomPanel(d);
        item.enabled = MapPrefs::showLoupe(d);
    } else if (a == u"resetLoupePanelPosition:") {
        item.enabled = LoupePanelMenu::panelShowing(this);
    } else if (a == u"toggleLoupePanelCollapsed:") {
        item.title = LoupePanelMenu::collapseTitle(this);
        item.enabled = LoupePanelMenu::panelShowing(this);
    }
    return item.enabled;
}

void MapWindowController::perform(const MenuItemState& item)
{
    UserDefaults& d = UserDefaults::shared();
    const QString& a = item.action;
    if (a == u"toggleMapWindow:") {
        close();
    } else if (a == u"setMapStyle:") {
        const QVariant raw = item.representedObject;
        if (raw.typeId() != QMetaType::QString)
            return;
        if (const std::optional<MapStyle> style = MapKinds::style(raw.toString()))
            MapPrefs::setMapStyle(d, *style);
    } else if (a == u"toggleMapLoupe:") {
        MapPrefs::setShowLoupe(d, !MapPrefs::showLoupe(d));
    } else if (a == u"resetLoupePosition:") {
        for (const QString& key : MapPrefs::loupeGeometryKeys())
            d.remove(key);
        syncLoupePositionInEveryMap();
    } else if (a == u"toggleLoupeZoomPanel:") {
        MapPrefs::setShowLoupeZoomPanel(d, !MapPrefs::showLoupeZoomPanel(d));
    } else if (a == u"toggleLoupePanelCollapsed:") {
        LoupePanelMenu::toggleCollapsed(this);
    } else if (a == u"resetLoupePanelPosition:") {
        if (MapContainerView* container = mapContainer())
            container->sliderPanel().resetPositionToDefault();
    }
}

} // namespace vt
