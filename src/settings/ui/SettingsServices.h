#pragma once

#include "capture/GPSDevicesCount.h"
#include "settings/WarningReset.h"

#include <QIcon>
#include <QList>
#include <QString>

#include <functional>

namespace vt {

class GPSTrust;
class TimeZoneChecks;
class UpdateChecker;
class UserDefaults;
class Vocabulary;

// What the Settings window reaches of the rest of the application: the user
// defaults and a few shared objects, handed in where the application is wired.
struct SettingsServices {
    UserDefaults* defaults = nullptr;
    UpdateChecker* updates = nullptr;
    // The application's time-zone checks and the data they run on.
    TimeZoneChecks* timeZoneChecks = nullptr;
    GPSTrust* trust = nullptr;
    Vocabulary* vocabulary = nullptr;
    WarningReset::ThisRun thisRun;
    // The open catalogs, in the document controller's order, for the device count.
    std::function<QList<GPSDevicesCounter::Source>()> catalogs;
    // The application's icon of a symbol name ("pencil", "trash", "info.circle").
    std::function<QIcon(const QString& name)> symbol;
    // Asks "Show all warnings again?"; true for Reset. Unset: a modal alert.
    std::function<bool(QWidget* window)> confirmReset;

    // The shared objects of the running application, with nothing of this run
    // to forget and no time-zone checks.
    static SettingsServices shared();
};

} // namespace vt
