/*
 * Hands out shared formatters held as function-local statics, so a first call from two threads
 * still builds one object. gpsTimestamp() uses the two UTC ones: the day alone from gpsDay(), or
 * the second from gpsSeconds() with the fraction appended by hand.
 */
#include "capture/DateText.h"

#include <cmath>

namespace vt::DateText {

QTimeZone local()
{
    return QTimeZone::systemTimeZone();
}

const DateFormatter& localDay()
{
    static const DateFormatter shared(QStringLiteral("yyyy-MM-dd"), DateFormatter::Zone::local);
    return shared;
}

const DateFormatter& localDayTime()
{
    static const DateFormatter shared(QStringLiteral("yyyy-MM-dd HH:mm:ss"), DateFormatter::Zone::local);
    return shared;
}

const DateFormatter& gpsDay()
{
    static const DateFormatter shared(QStringLiteral("yyyy-MM-dd"), DateFormatter::Zone::utc);
    return shared;
}

const DateFormatter& gpsSeconds()
{
    static const DateFormatter shared(QStringLiteral("yyyy-MM-dd HH:mm:ss"), DateFormatter::Zone::utc);
    return shared;
}

DateFormatter formatter(const QString& pattern, const QTimeZone& zone)
{
    if (zone == QTimeZone::utc())
        return DateFormatter(pattern, DateFormatter::Zone::utc);
    return DateFormatter(pattern, zone);
}

QString gpsTimestamp(const PlistDate& date, bool timeIncluded)
{
    // Seconds since 2001-01-01 00:00:00 UTC.
    static const qint64 reference = 978307200;
    if (!timeIncluded)
        return gpsDay().string(date.toDateTime());
    const double t = date.secondsSince2001;
    // The 0.001 lifts a time stored a hair under a whole millisecond, which floor would cut by
    // one. Floor also keeps the fraction positive before 2001: -0.5 s gives ms -500, whole -1,
    // fraction 500.
    const double ms = std::floor(t * 1000 + 0.001);
    const double whole = std::floor(ms / 1000);
    const int fraction = int(ms - 1000 * whole);
    const QDateTime seconds = QDateTime::fromSecsSinceEpoch(reference + qint64(whole), Qt::UTC);
    if (fraction == 0)
        return gpsSeconds().string(seconds);
    QString digits = QString::asprintf("%03d", fraction);
    // The fraction is not 0 here, so a digit remains: 50 gives "050", then "05".
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    return gpsSeconds().string(seconds) + QLatin1Char('.') + digits;
}

} // namespace vt::DateText
