/*
 * Turns small text files of the system into two answers: how hot the machine is and whether power
 * saving is chosen. Both go through one bounded reader that gives empty bytes when a file cannot
 * be opened, so an absent file counts as no reading and not as an error. The thermal state is the
 * highest rank among the trip points reached in any zone.
 */
#include "platform/ThermalReadings.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <optional>

namespace vt::ThermalReadings {

namespace {

QByteArray smallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(4096).trimmed();
}

std::optional<long long> number(const QString& path)
{
    bool ok = false;
    const long long value = smallFile(path).toLongLong(&ok);
    return ok ? std::optional<long long>(value) : std::nullopt;
}

int stateOfTrip(const QByteArray& type)
{
    if (type == "critical" || type == "hot")
        return 3;
    if (type == "passive")
        return 2;
    if (type == "active")
        return 1;
    return 0;
}

} // namespace

int thermalState(const QString& root)
{
    int state = 0;
    const QDir folder(root);
    const QStringList zones
        = folder.entryList({ QStringLiteral("thermal_zone*") }, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& zone : zones) {
        const QDir zoneDir(folder.filePath(zone));
        const auto temperature = number(zoneDir.filePath(QStringLiteral("temp")));
        if (!temperature)
            continue;
        for (int i = 0; i < 64; ++i) {
            const QString prefix = QStringLiteral("trip_point_%1_").arg(i);
            const QByteArray type = smallFile(zoneDir.filePath(prefix + QStringLiteral("type")));
            // Trip points are taken as numbered from 0 without gaps: the first index with no type
            // ends the zone, and 64 is the upper bound.
            if (type.isEmpty())
                break;
            const auto trip = number(zoneDir.filePath(prefix + QStringLiteral("temp")));
            // Unset trip points read as zero or below.
            if (!trip || *trip <= 0)
                continue;
            // With a temperature of 85000, a passive trip at 80000 raises the state to 2, and an
            // active one at 60000 leaves it there.
            if (*temperature >= *trip)
                state = std::max(state, stateOfTrip(type));
        }
    }
    return state;
}

bool lowPowerMode(const QString& platformProfile, const QString& profileDaemonState)
{
    const QByteArray daemon = smallFile(profileDaemonState);
    for (const QByteArray& line : daemon.split('\n')) {
        if (line.trimmed() == "Profile=power-saver")
            return true;
    }
    return smallFile(platformProfile) == "low-power";
}

} // namespace vt::ThermalReadings
