#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace vt {

// The date texts of the time-zone data: fixed "yyyy-MM-dd" days in local time,
// and the texts shown to the user in the user's own date style.
namespace TimeZoneDates {

// The start of a local day written "yyyy-MM-dd"; nothing for any other text.
std::optional<QDateTime> parseLocalDay(const QString& text);
// The local day of an instant as "yyyy-MM-dd".
QString localDay(const QDateTime& instant);

// Medium date without time ("Dec 17, 2026" in English).
QString dayText(const QDateTime& instant);
// Medium date with short time.
QString checkTimeText(const QDateTime& instant);
// Long date without time ("December 17, 2026" in English).
QString longDayText(const QDateTime& instant);

} // namespace TimeZoneDates
} // namespace vt
