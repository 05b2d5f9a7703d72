/*
 * Converts days between instants and text, in local time for the fixed form and through the
 * region's date styles for texts on screen.
 */
#include "timezones/TimeZoneDates.h"

#include "platform/DateFormatter.h"

#include <QRegularExpression>

namespace vt::TimeZoneDates {

std::optional<QDateTime> parseLocalDay(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    // "2026-02-30" has the right shape but names no day, so it stops here.
    if (!day.isValid())
        return std::nullopt;
    // Where the clocks skip midnight, startOfDay gives the first moment that exists that day.
    return day.startOfDay(Qt::LocalTime);
}

QString localDay(const QDateTime& instant)
{
    return instant.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

QString dayText(const QDateTime& instant)
{
    return DateFormatter::region(DateFormatter::Style::medium, DateFormatter::Style::none).string(instant);
}

QString checkTimeText(const QDateTime& instant)
{
    return DateFormatter::region(DateFormatter::Style::medium, DateFormatter::Style::short_).string(instant);
}

QString longDayText(const QDateTime& instant)
{
    return DateFormatter::region(DateFormatter::Style::long_, DateFormatter::Style::none).string(instant);
}

} // namespace vt::TimeZoneDates
