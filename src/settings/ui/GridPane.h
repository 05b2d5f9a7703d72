#pragma once

#include "settings/GridSettingsModel.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;

namespace vt {

// The "Grid" tab: the detail lines, badges and text size that new catalogs
// start with. Open catalogs keep their own.
class GridPane : public QWidget {
    Q_OBJECT
public:
    explicit GridPane(UserDefaults& defaults, QWidget* parent = nullptr);

    GridSettingsModel& model() { return m_model; }
    // The boxes of the eleven text lines, in table order.
    const QList<QCheckBox*>& lineBoxes() const { return m_lines; }
    QCheckBox* locationBox() const { return m_location; }
    QCheckBox* clockBox() const { return m_clock; }
    QCheckBox* catalogOnlyBox() const { return m_catalogOnly; }
    QComboBox* textSizeMenu() const { return m_textSize; }
    QLabel* limitNote() const { return m_limit; }

private:
    void showValues();

    GridSettingsModel m_model;
    QList<QCheckBox*> m_lines;
    QCheckBox* m_location = nullptr;
    QCheckBox* m_clock = nullptr;
    QCheckBox* m_catalogOnly = nullptr;
    QComboBox* m_textSize = nullptr;
    QLabel* m_limit = nullptr;
};

} // namespace vt
