#pragma once

#include "map/MapClock.h"
#include "map/MapPrefs.h"
#include "platform/CommandResponder.h"
#include "platform/Published.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUuid>

#include <memory>
#include <optional>

namespace vt {

class ImageLibrary;
class MapClock;
class MapContainerView;
class MapFollowedWindow;
class MapLocationView;
class MapSlideshow;
class MapWindow;

// Owns one map window: decides which catalog window it follows, feeds its
// content with that catalog's library and the map settings, keeps the
// window's frame across launches and answers the map commands while the map
// window is the active one. In "one for all" mode a single map follows
// whichever catalog window is active; in "each catalog" mode each catalog
// window has its own map for its whole life. The list of open maps holds the
// only owning reference; a map is removed from it, and deleted, when its
// window closes. While the followed catalog's slideshow runs, the map shows
// its current item once that has stayed the same for a moment, and travels
// to it in the slideshow's travel style. Main thread.
class MapWindowController : public QObject, public CommandResponder {
    Q_OBJECT
public:
    // How long the slideshow's item must stay before the map moves to it.
    static constexpr int slideshowSettleMs = 250;

    // The Map command of a catalog window (or of the application, for the
    // front catalog window): closes the visible map that serves it, else shows
    // it. A map made here runs on `clock`.
    static void toggle(MapFollowedWindow* catalog, std::shared_ptr<MapClock> clock = MapClock::system());
    // The map that serves the catalog window: its own in each-catalog mode,
    // the shared one in one-for-all mode; the mode is read afresh.
    static MapWindowController* map(MapFollowedWindow* catalog);
    static bool isShowingMap(MapFollowedWindow* catalog);
    static const QList<MapWindowController*>& openMaps();
    // Re-places the loupe of every open map from the stored settings and
    // makes its pictures again.
    static void syncLoupePositionInEveryMap();
    MapWindowController(MapFollowedWindow* following, MapWindowsMode mode, std::shared_ptr<MapClock> clock);
    ~MapWindowController() override;

    MapWindowsMode mode() const { return m_mode; }
    MapFollowedWindow* followed() const;
    ImageLibrary* library() const;
    // The slideshow of the followed catalog window; none without one.
    MapSlideshow* slideshow() const;
    MapWindow* window() const { return m_window; }
    MapLocationView* content() const { return m_content; }
    // The container of the map's loupe and scale bar; none once closed.
    MapContainerView* mapContainer() const;

    void follow(MapFollowedWindow* catalog);
    // Shows the window without taking the keyboard from the catalog window.
    void present();
    void refreshMapContent();
    void close();

    bool answers(const QString& action) const override;
    bool validateMenuItem(MenuItemState& item) override;
    void perform(const MenuItemState& item) override;

private:
    static void watchMapWindowsSetting();
    static void mapWindowsSettingChanged();
    void subscribeToFollowedCatalog();
    // Stops listening to the followed catalog and its slideshow.
    void dropCatalogSubscriptions();
    void followSlideshow();
    void slideshowChanged();
    void restoreFrameOnFirstShow();
    void saveFrame();
    void windowWillClose();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void followedClosing();

    const MapWindowsMode m_mode;
    QPointer<QWidget> m_followed;
    QPointer<ImageLibrary> m_library;
    MapWindow* m_window = nullptr;
    MapLocationView* m_content = nullptr;
    std::optional<QRectF> m_savedFrameToRestore;
    bool m_hasShown = false;
    bool m_closed = false;
    QList<QMetaObject::Connection> m_connections;
    QList<QMetaObject::Connection> m_catalogConnections;
    std::shared_ptr<MapClock> m_clock;
    // The slideshow's item the map shows, once it has settled.
    std::optional<QUuid> m_settledSlideshowOverrideID;
    // The show's newest item, so that an unchanged one does not restart the wait.
    std::optional<std::optional<QUuid>> m_slideshowSeen;
    Subscription m_slideshowChanges;
    MapClock::TimerHandle m_slideshowDelivery;
    MapClock::TimerHandle m_slideshowSettle;
};

} // namespace vt
