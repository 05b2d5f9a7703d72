#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;

namespace vt {

class LoupeZoomPanel;
class MapContainerView;
class UserDefaults;

// The Loupe Zoom panel's own view: rounded, dragged anywhere inside the map,
// and a 10-point square while collapsed that expands on a click. Scrolling
// over it never reaches the map.
class LoupePanelHostView : public QWidget {
    Q_OBJECT
public:
    explicit LoupePanelHostView(QWidget* parent);
    bool collapsed = false;
    std::function<void()> onClickCollapsed;
    std::function<void()> onDragEnded;
    bool grabbed() const { return m_grab.has_value(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    std::optional<QPoint> m_grab;
    bool m_dragged = false;
};

// The Loupe Zoom panel over the map: under "Loupe Zoom" a collapse button, the
// levels control ("1", "2") and the "Outer" and "Inner" rows. It changes the
// loupe's settings and tells the map container; its place and collapsed state
// are remembered. One per map container. Main thread.
class LoupeSliderPanel : public QObject {
    Q_OBJECT
public:
    static constexpr int expandedWidth = 360;
    static constexpr int expandedHeight = 78;
    static constexpr int collapsedSide = 10;

    LoupeSliderPanel(UserDefaults& defaults, QObject* parent);

    QPointer<MapContainerView> container;
    double labelSide = 170;
    bool wantsShowing = false;
    bool isCollapsed = false;
    LoupePanelHostView* host() const { return m_host; }
    LoupeZoomPanel* outerRow() const { return m_outerRow; }
    LoupeZoomPanel* innerRow() const { return m_innerRow; }

    void show();
    // The owners hide it.
    void hide();
    void place();
    void applyCollapsedState();
    void setCollapsed(bool collapsed);
    void resetPositionToDefault();
    void sync(int outerIndex, int innerIndex, int floor);
    void levelsChanged(int segment);

    // Set by the first show of the run.
    static bool& hasShownThisSession();

private:
    void makeHost();
    QWidget* makeExpandedView(QSize size);
    void storeSpot();
    QString distanceText(int index) const;
    void outerLive(int i);
    void innerLive(int i);
    void outerCommit(int v);
    void innerCommit(int i);

    UserDefaults& m_defaults;
    LoupePanelHostView* m_host = nullptr;
    LoupeZoomPanel* m_outerRow = nullptr;
    LoupeZoomPanel* m_innerRow = nullptr;
    QButtonGroup* m_levels = nullptr;
};

} // namespace vt
