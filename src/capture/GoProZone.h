#pragma once

#include "capture/CaptureDates.h"
#include "metadata/ReadingPool.h"

#include <QString>

namespace vt {

// GoPro movies keep a local clock and the camera's time-zone setting in their
// maker notes; they replace a candidate that has no offset.
namespace GoProZone {

void apply(CaptureDates& dates, const QuickTimeDates::Found& found, const QString& filePath,
    ReadingPool& pool = ReadingPool::shared());

} // namespace GoProZone
} // namespace vt
