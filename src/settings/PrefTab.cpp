#include "settings/PrefTab.h"

#include "platform/UserDefaults.h"

namespace vt::PrefTabs {

const QList<PrefTab>& allCases()
{
    static const QList<PrefTab> tabs { PrefTab::general, PrefTab::adding, PrefTab::units, PrefTab::grid,
        PrefTab::map, PrefTab::gpsDevices, PrefTab::timeZones, PrefTab::vocabulary };
    return tabs;
}

QString rawValue(PrefTab tab)
{
    switch (tab) {
    case PrefTab::general:
        return QStringLiteral("General");
    case PrefTab::adding:
        return QStringLiteral("File Types");
    case PrefTab::units:
        return QStringLiteral("Units");
    case PrefTab::grid:
        return QStringLiteral("Grid");
    case PrefTab::map:
        return QStringLiteral("Map");
    case PrefTab::gpsDevices:
        return QStringLiteral("GPS Devices");
    case PrefTab::timeZones:
        return QStringLiteral("Time Zones");
    case PrefTab::vocabulary:
        return QStringLiteral("Vocabulary");
    }
    return {};
}

std::optional<PrefTab> fromRawValue(const QString& raw)
{
    for (PrefTab tab : allCases())
        if (rawValue(tab) == raw)
            return tab;
    return std::nullopt;
}

PrefTab current(const UserDefaults& defaults)
{
    const PlistValue stored = defaults.object(kLastTabKey);
    if (!stored.isString())
        return PrefTab::general;
    return fromRawValue(stored.toString()).value_or(PrefTab::general);
}

void choose(PrefTab tab, UserDefaults& defaults)
{
    defaults.set(kLastTabKey, rawValue(tab));
}

} // namespace vt::PrefTabs
