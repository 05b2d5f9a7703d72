/*
 * Clicks on the three pickers go straight to m_model, and showValues() brings the model's units
 * back to the buttons.
 */
#pragma once

#include "settings/UnitsSettingsModel.h"

#include <QWidget>

class QButtonGroup;
class QPushButton;

namespace vt {

// The "Units" tab: the display units of distances, speeds and altitudes.
class UnitsPane : public QWidget {
    Q_OBJECT
public:
    explicit UnitsPane(UserDefaults& defaults, QWidget* parent = nullptr);

    QButtonGroup* distancePicker() const { return m_distance; }
    QButtonGroup* speedPicker() const { return m_speed; }
    QButtonGroup* altitudePicker() const { return m_altitude; }
    QPushButton* matchRegionButton() const { return m_match; }

    void matchRegion();

private:
    void showValues();

    // The pane's own model over the defaults it was given.
    UnitsSettingsModel m_model;
    // A button's id in these groups is its unit's index in the model's list.
    QButtonGroup* m_distance = nullptr;
    QButtonGroup* m_speed = nullptr;
    QButtonGroup* m_altitude = nullptr;
    QPushButton* m_match = nullptr;
};

} // namespace vt
