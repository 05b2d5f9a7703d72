#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vt {

class UserDefaults;

// The tabs of the Settings window, in the order of the strip. The raw value of
// a tab is also its title and what "VT.settings.lastTab" stores.
enum class PrefTab { general, adding, units, grid, map, gpsDevices, timeZones, vocabulary };

namespace PrefTabs {

inline const QString kLastTabKey = QStringLiteral("VT.settings.lastTab");

const QList<PrefTab>& allCases();
QString rawValue(PrefTab tab);
// Exact, case-sensitive match of the eight raw values.
std::optional<PrefTab> fromRawValue(const QString& raw);

// The tab the window shows: the stored one, General for any other text or none.
PrefTab current(const UserDefaults& defaults);
// Stores the tab's raw value at once.
void choose(PrefTab tab, UserDefaults& defaults);

} // namespace PrefTabs
} // namespace vt
