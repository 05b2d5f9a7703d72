#pragma once

#include "capture/UnitsPrefs.h"

namespace vt {

class UserDefaults;

// What the "Units" tab shows and stores. A value that only shows the region's
// unit is never written back as a choice: a unit is stored (and announced)
// only when it differs from the one in effect.
class UnitsSettingsModel {
public:
    explicit UnitsSettingsModel(UserDefaults& defaults);

    DistanceDisplayUnit distance() const { return m_distance; }
    GPSSpeedDisplayUnit speed() const { return m_speed; }
    GPSAltitudeDisplayUnit altitude() const { return m_altitude; }

    void setDistance(DistanceDisplayUnit unit);
    void setSpeed(GPSSpeedDisplayUnit unit);
    void setAltitude(GPSAltitudeDisplayUnit unit);

    // Forgets the three choices, announces it once and shows the region's units.
    void matchRegion();

    static const QList<DistanceDisplayUnit>& distances();
    static const QList<GPSSpeedDisplayUnit>& speeds();
    static const QList<GPSAltitudeDisplayUnit>& altitudes();

private:
    UserDefaults& m_defaults;
    DistanceDisplayUnit m_distance;
    GPSSpeedDisplayUnit m_speed;
    GPSAltitudeDisplayUnit m_altitude;
};

} // namespace vt
