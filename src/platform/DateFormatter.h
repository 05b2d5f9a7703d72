#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace vt {

// A date formatter of one of two kinds. A fixed one writes and reads a numeric
// pattern (yyyy, MM, dd, HH, mm, ss and literal characters) the same way in every
// locale, strictly: every field has its full digit count and must name a real date
// and time. A region one writes in the user's current locale and date styles.
// Both are immutable, so one made once may be used from any thread.
class DateFormatter {
public:
    enum class Zone { utc, local, named }; // local follows the system setting at each use
    enum class Style { none, short_, medium, long_, full };

    // Fixed pattern in UTC or in the system's current zone.
    DateFormatter(QString pattern, Zone zone);
    // Fixed pattern in a named zone.
    DateFormatter(QString pattern, QTimeZone zone);
    // The user's locale and styles, in the system's current zone.
    static DateFormatter region(Style date, Style time);

    QString string(const QDateTime& instant) const;
    // The instant a text names in this formatter's zone; none when it does not
    // have the pattern's shape, names no real date or time, or (fixed kinds only)
    // is a region formatter.
    std::optional<QDateTime> date(const QString& text) const;

    const QString& pattern() const { return m_pattern; }

private:
    DateFormatter() = default;
    QDateTime inZone(const QDateTime& instant) const;
    QString regionPattern() const;

    QString m_pattern;
    Zone m_zone = Zone::utc;
    QTimeZone m_named;
    bool m_region = false;
    Style m_dateStyle = Style::none;
    Style m_timeStyle = Style::none;
};

} // namespace vt
