#pragma once

#include "settings/MapSettingsModel.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLayout;

namespace vt {

// The "Map" tab: the map windows' mode, style, pin thumbnails, scale bar,
// travel to far-off pins and the loupe. Follows changes made elsewhere (the
// View menu, the slideshow settings) while it is shown.
class MapPane : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLabelWidth = 120;
    static constexpr int kGap = 12;

    explicit MapPane(UserDefaults& defaults, QWidget* parent = nullptr);

    MapSettingsModel& model() { return m_model; }
    QButtonGroup* mapWindows() const { return m_windows; }
    QComboBox* style() const { return m_style; }
    QButtonGroup* pinThumbnails() const { return m_pins; }
    QCheckBox* scaleBar() const { return m_scale; }
    QComboBox* manualTravel() const { return m_manual; }
    QComboBox* slideshowTravel() const { return m_slideshow; }
    QCheckBox* loupe() const { return m_loupe; }
    QCheckBox* zoomPanel() const { return m_zoomPanel; }

private:
    QComboBox* choiceMenu(MapSettingsModel::Choice setting);
    QCheckBox* switchBox(MapSettingsModel::Switch setting, const QString& title);
    void row(QGridLayout* grid, const QString& label, QLayout* content);
    void showValues();

    MapSettingsModel m_model;
    QButtonGroup* m_windows = nullptr;
    QComboBox* m_style = nullptr;
    QButtonGroup* m_pins = nullptr;
    QCheckBox* m_scale = nullptr;
    QComboBox* m_manual = nullptr;
    QComboBox* m_slideshow = nullptr;
    QCheckBox* m_loupe = nullptr;
    QCheckBox* m_zoomPanel = nullptr;
};

} // namespace vt
