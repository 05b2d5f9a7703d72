/*
 * Supplies the hook that shows a time-zone alert as a warning box and records the user's wish not
 * to see it again, under a key made from the kind of alert.
 */
#include "app/ui/TimeZoneAlerts.h"

#include "platform/UserDefaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>

namespace vt::TimeZoneAlerts {

TimeZoneChecks::Hooks hooks()
{
    TimeZoneChecks::Hooks hooks;
    hooks.present = [](const TimeZoneChecks::AlertRequest& request) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Vantorelle"), request.message,
            QMessageBox::NoButton, QApplication::activeWindow());
        box.setInformativeText(request.informativeText);
        box.addButton(request.button, QMessageBox::AcceptRole);
        auto* quiet = new QCheckBox(QStringLiteral("Do not show this message again"), &box);
        box.setCheckBox(quiet);
        // Blocks until the box closes; the tick is then read however it was closed.
        box.exec();
        if (quiet->isChecked())
            UserDefaults::shared().set(TimeZoneChecks::suppressionKey(request.alert), true);
    };
    return hooks;
}

} // namespace vt::TimeZoneAlerts
