#include "app/ui/TimeZoneAlerts.h"

#include "platform/UserDefaults.h"
#include "timezones/TimeZoneChecks.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>

namespace vt::TimeZoneAlerts {

void start()
{
    TimeZoneChecks::Hooks hooks;
    hooks.present = [](const TimeZoneChecks::AlertRequest& request) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Vantorelle"), request.message, QMessageBox::NoButton,
            QApplication::activeWindow());
        box.setInformativeText(request.informativeText);
        box.addButton(request.button, QMessageBox::AcceptRole);
        auto* quiet = new QCheckBox(QStringLiteral("Do not show this message again"), &box);
        box.setCheckBox(quiet);
        box.exec();
        if (quiet->isChecked())
            UserDefaults::shared().set(TimeZoneChecks::suppressionKey(request.alert), true);
    };
    TimeZoneChecks::setHooks(hooks);
    TimeZoneChecks::start();
}

} // namespace vt::TimeZoneAlerts
