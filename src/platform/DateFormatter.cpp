#include "platform/DateFormatter.h"

#include "platform/AsciiDigits.h"

#include <QLocale>
#include <QRegularExpression>

namespace vt {
namespace {

bool isField(QChar c)
{
    return c == QLatin1Char('y') || c == QLatin1Char('M') || c == QLatin1Char('d') || c == QLatin1Char('H')
        || c == QLatin1Char('m') || c == QLatin1Char('s');
}

// The run of one field letter starting at i.
qsizetype runLength(const QString& pattern, qsizetype i)
{
    qsizetype n = 1;
    while (i + n < pattern.size() && pattern.at(i + n) == pattern.at(i))
        ++n;
    return n;
}

int fieldValue(QChar letter, const QDate& date, const QTime& time)
{
    switch (letter.unicode()) {
    case 'y':
        return date.year();
    case 'M':
        return date.month();
    case 'd':
        return date.day();
    case 'H':
        return time.hour();
    case 'm':
        return time.minute();
    default:
        return time.second();
    }
}

QString longDatePattern(const QLocale& locale)
{
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[^dMy']*"));
    pattern.remove(weekday);
    return pattern.trimmed();
}

} // namespace

DateFormatter::DateFormatter(QString pattern, Zone zone)
    : m_pattern(std::move(pattern))
    , m_zone(zone == Zone::named ? Zone::utc : zone)
{
}

DateFormatter::DateFormatter(QString pattern, QTimeZone zone)
    : m_pattern(std::move(pattern))
    , m_zone(Zone::named)
    , m_named(std::move(zone))
{
}

DateFormatter DateFormatter::region(Style date, Style time)
{
    DateFormatter formatter;
    formatter.m_zone = Zone::local;
    formatter.m_region = true;
    formatter.m_dateStyle = date;
    formatter.m_timeStyle = time;
    return formatter;
}

QDateTime DateFormatter::inZone(const QDateTime& instant) const
{
    switch (m_zone) {
    case Zone::utc:
        return instant.toUTC();
    case Zone::local:
        return instant.toLocalTime();
    case Zone::named:
        return instant.toTimeZone(m_named);
    }
    return instant;
}

QString DateFormatter::regionPattern() const
{
    const QLocale locale;
    QString date;
    switch (m_dateStyle) {
    case Style::none:
        break;
    case Style::short_:
        date = locale.dateFormat(QLocale::ShortFormat);
        break;
    case Style::medium:
        date = longDatePattern(locale).replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
        break;
    case Style::long_:
        date = longDatePattern(locale);
        break;
    case Style::full:
        date = locale.dateFormat(QLocale::LongFormat);
        break;
    }
    QString time;
    switch (m_timeStyle) {
    case Style::none:
        break;
    case Style::short_:
        time = locale.timeFormat(QLocale::ShortFormat);
        break;
    case Style::medium:
        time = locale.timeFormat(QLocale::LongFormat).remove(QLatin1Char('t')).trimmed();
        break;
    case Style::long_:
    case Style::full:
        time = locale.timeFormat(QLocale::LongFormat);
        break;
    }
    if (!date.isEmpty() && !time.isEmpty())
        return date + QStringLiteral(", ") + time;
    return date + time;
}

QString DateFormatter::string(const QDateTime& instant) const
{
    if (!instant.isValid())
        return QString();
    const QDateTime shown = inZone(instant);
    if (m_region)
        return QLocale().toString(shown, regionPattern());

    const QDate date = shown.date();
    const QTime time = shown.time();
    QString text;
    for (qsizetype i = 0; i < m_pattern.size();) {
        const QChar c = m_pattern.at(i);
        if (!isField(c)) {
            text += c;
            ++i;
            continue;
        }
        const qsizetype n = runLength(m_pattern, i);
        const int value = fieldValue(c, date, time);
        text += QStringLiteral("%1").arg(value, int(n), 10, QLatin1Char('0'));
        i += n;
    }
    return text;
}

std::optional<QDateTime> DateFormatter::date(const QString& text) const
{
    if (m_region)
        return std::nullopt;
    int values[6] = { 1, 1, 1, 0, 0, 0 }; // y M d H m s
    const QString letters = QStringLiteral("yMdHms");
    qsizetype at = 0;
    for (qsizetype i = 0; i < m_pattern.size();) {
        const QChar c = m_pattern.at(i);
        if (!isField(c)) {
            if (at >= text.size() || text.at(at) != c)
                return std::nullopt;
            ++at;
            ++i;
            continue;
        }
        const qsizetype n = runLength(m_pattern, i);
        const std::optional<int> value = AsciiDigits::read(text, at, n);
        if (!value)
            return std::nullopt;
        values[letters.indexOf(c)] = *value;
        i += n;
    }
    if (at != text.size())
        return std::nullopt;
    const QDate date(values[0], values[1], values[2]);
    const QTime time(values[3], values[4], values[5]);
    if (!date.isValid() || !time.isValid() || values[0] == 0)
        return std::nullopt;
    QDateTime result;
    switch (m_zone) {
    case Zone::utc:
        result = QDateTime(date, time, Qt::UTC);
        break;
    case Zone::local:
        result = QDateTime(date, time, Qt::LocalTime);
        break;
    case Zone::named:
        result = QDateTime(date, time, m_named);
        break;
    }
    if (!result.isValid())
        return std::nullopt;
    return result;
}

} // namespace vt
