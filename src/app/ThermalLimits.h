#pragma once

#include "app/ThermalThrottle.h"

namespace vt {

// The limits of picture work that follow the thermal tier.
namespace ThermalLimits {

// Picture making at once: 6, 3 or 1 for normal, reduced and minimal.
int pictureMaking(ThermalThrottle::Tier tier);

// Tile decodes at once with n processors: the larger of n and 4 (normal);
// 2 below 4 processors, else half of them (reduced); 1 (minimal).
int tileDecoding(ThermalThrottle::Tier tier, int processors);

} // namespace ThermalLimits
} // namespace vt
