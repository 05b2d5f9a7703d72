#include "capture/GPSFacts.h"

#include "library/ExtendedMetadata.h"

namespace vt::GPSFacts {

bool gpsAddedLater(const ExtendedMetadata& m)
{
    if (!m.latitude || !m.longitude)
        return false;
    if (m.videoCodec || m.frameRate || m.duration)
        return false;
    if (m.gpsTimestamp || m.gpsFixInvalid)
        return false;
    // Drones wrote positions without time or status before the verdict reading.
    if (!m.gpsVerdictRule && m.make && m.make->contains(QLatin1String("DJI"), Qt::CaseInsensitive))
        return false;
    return true;
}

} // namespace vt::GPSFacts
