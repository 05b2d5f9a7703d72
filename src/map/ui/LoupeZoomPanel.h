#pragma once

#include "map/LoupePanelRules.h"
#include "map/MapPrefs.h"

#include <QSlider>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;

namespace vt {

// A stepped slider that scrolls one step per wheel click, or per 25 points of
// trackpad scrolling.
class LoupeScrollSlider : public QSlider {
    Q_OBJECT
public:
    explicit LoupeScrollSlider(QWidget* parent);
    std::function<void(int steps)> onScrollStep;
    LoupePanelRules::ScrollSteps steps;

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// One row of the Loupe Zoom panel: a slider over the 36 spans (the right end
// is the shortest), the distance it shows, and the level's map style. The
// slider's value is the reversed index.
class LoupeZoomPanel : public QWidget {
    Q_OBJECT
public:
    LoupeZoomPanel(
        const QRect& frame, int stepCount, int initialIndex, const QString& title, QWidget* parent);

    std::function<void(int index)> onLiveChange;
    std::function<void(int index)> onCommit;
    std::function<void(std::optional<MapStyle>)> onStyleChange;
    LoupePanelRules::Range range;

    int index() const;
    void setIndex(int index);
    void setReadout(const QString& text);
    QString readout() const;
    void setStyleSelection(std::optional<MapStyle> style);
    std::optional<MapStyle> styleSelection() const;
    void setRowEnabled(bool enabled);
    void scrollStepped(int steps);
    LoupeScrollSlider* slider() const { return m_slider; }
    QComboBox* stylePopup() const { return m_style; }

private:
    void sliderMoved(bool final);

    int m_indexSpan = 35;
    LoupeScrollSlider* m_slider = nullptr;
    QLabel* m_readout = nullptr;
    QComboBox* m_style = nullptr;
    QLabel* m_title = nullptr;
};

} // namespace vt
