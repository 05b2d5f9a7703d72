/*
 * Connects the reopen box straight to the user defaults, the updates box to a model that reports
 * its own changes, and the reset button to a confirmed reset of the warnings. Both boxes take
 * effect at once. The constructor dereferences the defaults and updates entries of the services
 * without a test, so both must be set.
 */
#include "settings/ui/GeneralPane.h"

#include "platform/UserDefaults.h"
#include "settings/SettingsWords.h"
#include "settings/UpdateSwitchModel.h"
#include "settings/ui/PaneStyle.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace vt {

GeneralPane::GeneralPane(const SettingsServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
{
    UserDefaults& defaults = *m_services.defaults;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);

    column->addWidget(PaneStyle::headline(SettingsWords::catalogsHeading(), this));
    m_reopen = new QCheckBox(SettingsWords::reopenBox(), this);
    const PlistValue reopen = defaults.object(kReopenKey);
    // Only a stored boolean counts: a missing value or one of another type leaves the box ticked,
    // while a stored false clears it. This is set before the connection, so that showing the
    // default does not store it.
    m_reopen->setChecked(reopen.isBool() ? reopen.toBool() : true);
    connect(
        m_reopen, &QCheckBox::toggled, this, [this](bool on) { m_services.defaults->set(kReopenKey, on); });
    column->addWidget(m_reopen);
    column->addWidget(PaneStyle::note(SettingsWords::reopenNote(), this));
    PaneStyle::addDivider(column, 6);

    column->addWidget(PaneStyle::headline(SettingsWords::updatesHeading(), this));
    m_model = new UpdateSwitchModel(*m_services.updates, defaults, this);
    m_updates = new QCheckBox(SettingsWords::updatesBox(), this);
    m_updates->setChecked(m_model->isOn());
    // A click writes through the checker; the box then shows what the checker reads back.
    connect(m_updates, &QCheckBox::clicked, this, [this](bool on) {
        // The write has to come before the read below. If the model still answers false after a
        // click that asked for true, the tick is taken away again.
        m_model->userChose(on);
        const QSignalBlocker quiet(m_updates);
        m_updates->setChecked(m_model->isOn());
    });
    connect(m_model, &UpdateSwitchModel::isOnChanged, this, [this](bool on) {
        // Blocked so that following the model sends no toggled signal from the box.
        const QSignalBlocker quiet(m_updates);
        m_updates->setChecked(on);
    });
    column->addWidget(m_updates);
    column->addWidget(PaneStyle::note(SettingsWords::updatesNote(), this));
    PaneStyle::addDivider(column, 6);

    column->addWidget(PaneStyle::headline(SettingsWords::warningsHeading(), this));
    column->addWidget(PaneStyle::note(SettingsWords::warningsNote(), this));
    m_reset = new QPushButton(SettingsWords::resetWarningsButton(), this);
    connect(m_reset, &QPushButton::clicked, this, [this] { resetWarnings(); });
    auto* resetRow = new QHBoxLayout;
    resetRow->addWidget(m_reset);
    resetRow->addStretch(1);
    column->addLayout(resetRow);
    column->addStretch(1);
}

void GeneralPane::resetWarnings()
{
    bool reset = false;
    // A supplied confirmReset takes the place of the message box, and its answer alone decides.
    if (m_services.confirmReset) {
        reset = m_services.confirmReset(window());
    } else {
        QMessageBox box(QMessageBox::NoIcon, SettingsWords::windowTitle(),
            SettingsWords::resetWarningsQuestion(), QMessageBox::NoButton, window());
        QPushButton* yes = box.addButton(SettingsWords::resetButton(), QMessageBox::AcceptRole);
        QPushButton* no = box.addButton(SettingsWords::cancelButton(), QMessageBox::RejectRole);
        // Return confirms and Escape cancels; an outcome other than the yes button leaves the
        // warnings as they are.
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
        box.exec();
        reset = box.clickedButton() == yes;
    }
    if (reset)
        WarningReset::resetAll(m_services.thisRun, *m_services.defaults, QDateTime::currentDateTimeUtc());
}

} // namespace vt
