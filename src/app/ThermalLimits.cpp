/*
 * Maps a thermal tier to the number of picture jobs allowed at once, with no state kept between
 * calls.
 */
#include "app/ThermalLimits.h"

#include <algorithm>

namespace vt::ThermalLimits {

int pictureMaking(ThermalThrottle::Tier tier)
{
    switch (tier) {
    case ThermalThrottle::Tier::normal:
        return 6;
    case ThermalThrottle::Tier::reduced:
        return 3;
    case ThermalThrottle::Tier::minimal:
        return 1;
    }
    return 1;
}

int tileDecoding(ThermalThrottle::Tier tier, int processors)
{
    switch (tier) {
    case ThermalThrottle::Tier::normal:
        return std::max(processors, 4);
    case ThermalThrottle::Tier::reduced:
        // Plain halving would give 1 for 2 or 3 processors, the same as the minimal tier.
        return processors < 4 ? 2 : processors / 2;
    case ThermalThrottle::Tier::minimal:
        return 1;
    }
    return 1;
}

} // namespace vt::ThermalLimits
