#pragma once

#include "platform/DateFormatter.h"
#include "platform/PlistValue.h"

#include <QString>
#include <QTimeZone>

namespace vt {

// Shared date formatters and texts that never depend on the user's locale, for
// dates shown in local time and for GPS time stamps. The shared formatters are
// made once, on first use, and may be used from any thread.
namespace DateText {

// The user's current time zone, following later changes of the system setting.
QTimeZone local();
const DateFormatter& localDay(); // "yyyy-MM-dd", local
const DateFormatter& localDayTime(); // "yyyy-MM-dd HH:mm:ss", local
const DateFormatter& gpsDay(); // "yyyy-MM-dd", UTC
const DateFormatter& gpsSeconds(); // "yyyy-MM-dd HH:mm:ss", UTC

// A new fixed-pattern formatter in the given zone.
DateFormatter formatter(const QString& pattern, const QTimeZone& zone);

// The UTC text of a GPS date stamp; with its time, milliseconds follow the
// seconds with trailing zeros dropped, and no "." at all for whole seconds.
QString gpsTimestamp(const PlistDate& date, bool timeIncluded);

} // namespace DateText
} // namespace vt
