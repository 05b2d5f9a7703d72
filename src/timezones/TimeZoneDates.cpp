#include "timezones/TimeZoneDates.h"

#include <QLocale>
#include <QRegularExpression>

namespace vt::TimeZoneDates {
namespace {

// The locale's long date pattern without its weekday.
QString longPattern(const QLocale& locale)
{
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[^dMy']*"));
    pattern.remove(weekday);
    return pattern.trimmed();
}

// The long pattern with abbreviated month names stands for the medium style,
// which the locale data does not carry.
QString mediumPattern(const QLocale& locale)
{
    QString pattern = longPattern(locale);
    pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return pattern;
}

} // namespace

std::optional<QDateTime> parseLocalDay(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    return day.startOfDay(Qt::LocalTime);
}

QString localDay(const QDateTime& instant)
{
    return instant.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

QString dayText(const QDateTime& instant)
{
    const QLocale locale;
    return locale.toString(instant.toLocalTime().date(), mediumPattern(locale));
}

QString checkTimeText(const QDateTime& instant)
{
    const QLocale locale;
    const QDateTime local = instant.toLocalTime();
    return locale.toString(local.date(), mediumPattern(locale)) + QStringLiteral(", ")
        + locale.toString(local.time(), QLocale::ShortFormat);
}

QString longDayText(const QDateTime& instant)
{
    const QLocale locale;
    return locale.toString(instant.toLocalTime().date(), longPattern(locale));
}

} // namespace vt::TimeZoneDates
