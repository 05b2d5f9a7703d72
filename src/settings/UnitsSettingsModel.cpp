#include "settings/UnitsSettingsModel.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QList>

namespace vt {

UnitsSettingsModel::UnitsSettingsModel(UserDefaults& defaults)
    : m_defaults(defaults)
    , m_distance(UnitsPrefs::distance(defaults))
    , m_speed(UnitsPrefs::speed(defaults))
    , m_altitude(UnitsPrefs::altitude(defaults))
{
}

void UnitsSettingsModel::setDistance(DistanceDisplayUnit unit)
{
    m_distance = unit;
    if (unit != UnitsPrefs::distance(m_defaults))
        UnitsPrefs::setDistance(unit, m_defaults);
}

void UnitsSettingsModel::setSpeed(GPSSpeedDisplayUnit unit)
{
    m_speed = unit;
    if (unit != UnitsPrefs::speed(m_defaults))
        UnitsPrefs::setSpeed(unit, m_defaults);
}

void UnitsSettingsModel::setAltitude(GPSAltitudeDisplayUnit unit)
{
    m_altitude = unit;
    if (unit != UnitsPrefs::altitude(m_defaults))
        UnitsPrefs::setAltitude(unit, m_defaults);
}

void UnitsSettingsModel::matchRegion()
{
    m_defaults.remove(UnitsPrefs::kSpeedKey);
    m_defaults.remove(UnitsPrefs::kAltitudeKey);
    m_defaults.remove(UnitsPrefs::kDistanceKey);
    NotificationCenter::shared().post(UnitsPrefs::kChanged);
    setSpeed(UnitsPrefs::speed(m_defaults));
    setAltitude(UnitsPrefs::altitude(m_defaults));
    setDistance(UnitsPrefs::distance(m_defaults));
}

const QList<DistanceDisplayUnit>& UnitsSettingsModel::distances()
{
    static const QList<DistanceDisplayUnit> all { DistanceDisplayUnit::metric, DistanceDisplayUnit::imperial,
        DistanceDisplayUnit::nautical };
    return all;
}

const QList<GPSSpeedDisplayUnit>& UnitsSettingsModel::speeds()
{
    static const QList<GPSSpeedDisplayUnit> all { GPSSpeedDisplayUnit::kmh, GPSSpeedDisplayUnit::mph,
        GPSSpeedDisplayUnit::knots, GPSSpeedDisplayUnit::ms, GPSSpeedDisplayUnit::ftmin };
    return all;
}

const QList<GPSAltitudeDisplayUnit>& UnitsSettingsModel::altitudes()
{
    static const QList<GPSAltitudeDisplayUnit> all { GPSAltitudeDisplayUnit::metres,
        GPSAltitudeDisplayUnit::feet };
    return all;
}

} // namespace vt
