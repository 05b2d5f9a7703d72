/*
 * Declares a settings pane that hands out its controls through plain accessors and keeps the reset
 * itself private, reached through its button.
 */
#pragma once

#include "settings/ui/SettingsServices.h"

#include <QWidget>

class QCheckBox;
class QPushButton;

namespace vt {

class UpdateSwitchModel;

// The "General" tab: reopening catalogs at launch, automatic update checks and
// Reset Warnings.
class GeneralPane : public QWidget {
    Q_OBJECT
public:
    // Without a stored boolean under this key the setting counts as on.
    inline static const QString kReopenKey = QStringLiteral("VT.reopenCatalogsAtLaunch");

    GeneralPane(const SettingsServices& services, QWidget* parent = nullptr);

    QCheckBox* reopenBox() const { return m_reopen; }
    QCheckBox* updatesBox() const { return m_updates; }
    QPushButton* resetButton() const { return m_reset; }

private:
    void resetWarnings();

    // A copy, so the pane does not depend on the caller's struct.
    SettingsServices m_services;
    UpdateSwitchModel* m_model = nullptr;
    QCheckBox* m_reopen = nullptr;
    QCheckBox* m_updates = nullptr;
    QPushButton* m_reset = nullptr;
};

} // namespace vt
