#pragma once

#include "platform/DateFormatter.h"

#include <QCalendar>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace vt {

// The canonical capture clock "yyyy:MM:dd HH:mm:ss" (a camera's wall-clock
// reading without zone) and the canonical offset "+HH:MM": the only makers of
// both, from the date and offset texts files record.
namespace CaptureClock {

struct ClockWithOffset {
    QString clock;
    std::optional<QString> offset;

    bool operator==(const ClockWithOffset& other) const = default;
};

QTimeZone utc();
// The Gregorian calendar for date arithmetic on capture clocks; use it with
// instants in utc(), as clocks are read as if they were UTC.
QCalendar calendar();
// "yyyy:MM:dd HH:mm:ss" in UTC: tests that a clock names a real date and time
// and reads it into an instant as if it were UTC.
const DateFormatter& parser();
// "yyyy-MM-dd HH:mm:ss" in UTC, the display form of a capture clock.
const DateFormatter& dayTimeText();

// The capture clock of a recorded date-time text ("2023-05-06T07:08:09.123+02:00"
// gives "2023:05:06 07:08:09"); none when it has not that shape or names no real
// date and time, or its year is 0.
std::optional<QString> normalized(const std::optional<QString>& text);
// The offset of a recorded offset text ("Z", "+0530", "-08", "+05'30'"); hours
// up to 14, minutes up to 59.
std::optional<QString> offsetText(const std::optional<QString>& text);
// Clock and offset of one text that carries both; none without a clock.
std::optional<ClockWithOffset> splitDateWithOffset(const QString& text);
// An instant in UTC as "yyyy-MM-dd HH:mm:ss", with up to three subsecond digits.
QString dayTime(const QDateTime& instant, const std::optional<QString>& subseconds);

} // namespace CaptureClock
} // namespace vt
