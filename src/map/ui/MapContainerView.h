#pragma once

#include "map/LoupeLayout.h"
#include "map/LoupeLevels.h"
#include "map/MainMapFit.h"
#include "map/MapClock.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace vt {

class LoupeSliderPanel;
class LoupeView;
class MapCanvas;
class MapMotion;
class MapPinCoordinator;
class MapScaleBarView;
class UserDefaults;

// Everything that lies over the map: the scale bar in the top-left corner,
// the loupe with its two levels, its handles and its pictures, and the Loupe
// Zoom panel. The loupe's place and levels follow the settings; its pictures
// are drawn from the map's own base map off the main thread. Main thread.
class MapContainerView : public QWidget {
    Q_OBJECT
public:
    MapContainerView(MapMotion& motion, const MapPinCoordinator& pins, std::shared_ptr<MapClock> clock,
        UserDefaults& defaults, QWidget* parent = nullptr);
    ~MapContainerView() override;

    MapCanvas& canvas() const { return *m_canvas; }
    // Told once, when the map is first shown with a size: the loupe can be
    // placed from then on.
    std::function<void()> mapBecameReady;
    // The parent of the floating widgets (the map itself, so that clicks they
    // do not take reach it).
    QWidget* overlayParent() const;
    MapScaleBarView& scaleBar() const { return *m_scaleBar; }
    LoupeView* loupe() const { return m_loupe; }
    LoupeLevels& levels() { return *m_levels; }
    const LoupeLayout& loupeLayout() const { return m_layout; }
    LoupeSliderPanel& sliderPanel() const { return *m_sliderPanel; }

    // --- The scale bar
    void updateScaleBar();
    void setScaleBarVisible(bool visible);
    // The map started moving: the bar is refreshed every 0.1 s until it stops.
    void mapStartedMoving();
    // A move of the map ended.
    void regionChanged();
    bool scaleBarRefreshing() const { return bool(m_scaleTimer); }
    static constexpr int scaleBarRefreshMs = 100;

    // --- The loupe
    void setLoupeVisible(bool visible);
    void placeLoupeFromPrefs();
    void resetLoupeFromContextMenu();
    // Re-places the loupe from the settings and makes both pictures again.
    void replaceLoupeFromPrefs();
    void applyLoupeStyle(MapStyle style);
    // The pins' positions, drawn as dots in the loupe.
    void selectLoupePositions(const QList<Coordinate>& positions);
    void syncLoupeZoomPanelVisibility();
    std::optional<MainMapFit::LoupeArea> loupeArea() const;

    void setDrawingPaused(bool paused);
    bool drawingPaused() const { return m_levels->drawingPaused; }

    // --- Gestures of the loupe's handles: points in the map's coordinates
    // (y downwards) for the loupe, in the loupe's for the inset.
    void dragLoupeStart(QPoint at);
    void dragLoupeTo(QPoint at);
    void dragLoupeEnd();
    void resizeLoupeStart(QPoint at);
    void resizeLoupeTo(QPoint at);
    void resizeLoupeEnd();
    void dragInnerStart(QPoint at);
    void dragInnerTo(QPoint at);
    void dragInnerEnd();
    void resizeInnerStart(QPoint at);
    void resizeInnerTo(QPoint at);
    void resizeInnerEnd();

    // A resize of the window holds pictures back until it has rested this long.
    static constexpr int liveResizeRestMs = 250;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Puts the scale bar in its corner, clear of the Loupe Zoom panel.
    void placeScaleBar();
    void watchPanel();
    LoupeLevels::Host levelsHost();
    void mapResized();
    void checkReady();
    void armScaleTimer();
    void applyLayout();
    MapPoint upInMap(QPoint at) const;
    MapPoint upInLoupe(QPoint at) const;
    std::optional<double> metersAcross170() const;
    void render(const LoupeLevels::Job& job, LoupeLevels::Rendered done);

    MapMotion& m_motion;
    std::shared_ptr<MapClock> m_clock;
    UserDefaults& m_defaults;
    MapCanvas* m_canvas = nullptr;
    MapScaleBarView* m_scaleBar = nullptr;
    LoupeView* m_loupe = nullptr;
    LoupeSliderPanel* m_sliderPanel = nullptr;
    LoupeLayout m_layout;
    std::unique_ptr<LoupeLevels> m_levels;
    MapClock::TimerHandle m_scaleTimer;
    MapClock::TimerHandle m_resizeRest;
    bool m_liveResize = false;
    bool m_ready = false;
    MapPoint m_grab;
};

} // namespace vt
