/*
 * Gives the shared update checker a presenter that shows each alert modally over the active
 * window, then starts it; the presenter goes in first, so it is there for an alert raised while
 * starting.
 */
#include "app/ui/UpdateAlerts.h"

#include "settings/UpdateChecker.h"

#include <QApplication>
#include <QMessageBox>

namespace vt::UpdateAlerts {

void start()
{
    UpdateChecker& checker = UpdateChecker::shared();
    checker.present = [](const UpdateChecker::Alert& alert) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Vantorelle"), alert.message,
            QMessageBox::Ok, QApplication::activeWindow());
        box.setInformativeText(alert.informative);
        box.exec();
    };
    checker.start();
}

} // namespace vt::UpdateAlerts
