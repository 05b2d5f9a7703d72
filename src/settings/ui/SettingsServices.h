#pragma once

#include "capture/GPSDevicesCount.h"
#include "settings/WarningReset.h"

#include <QIcon>
#include <QList>
#include <QString>

#include <functional>

namespace vt {

class GPSTrust;
class TimeZoneData;
class UpdateChecker;
class UserDefaults;
class Vocabulary;

// What the Settings window reaches of the rest of the application: the user
// defaults and a few shared objects, handed in where the application is wired.
struct SettingsServices {
    UserDefaults* defaults = nullptr;
    UpdateChecker* updates = nullptr;
    TimeZoneData* timeZones = nullptr;
    GPSTrust* trust = nullptr;
    Vocabulary* vocabulary = nullptr;
    WarningReset::ThisRun thisRun;
    // The open catalogs, in the document controller's order, for the device count.
    std::function<QList<GPSDevicesCounter::Source>()> catalogs;
    // The application's icon of a symbol name ("pencil", "trash", "info.circle").
    std::function<QIcon(const QString& name)> symbol;
    // Asks "Show all warnings again?"; true for Reset. Unset: a modal alert.
    std::function<bool(QWidget* window)> confirmReset;

    // The shared objects of the running application, with nothing of this run to forget.
    static SettingsServices shared();
};

} // namespace vt
