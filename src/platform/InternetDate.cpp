/*
 * Writes instants as UTC text and reads such text back with a cursor moving left to right. Each
 * step takes digits or one expected character, and the first mismatch ends the parse with no
 * value. Date and time ranges are checked after the whole text is consumed, then the zone offset
 * is subtracted to give UTC.
 */
#include "platform/InternetDate.h"

#include "platform/AsciiDigits.h"

namespace vt::InternetDate {
namespace {

// Moves the cursor only on a match, so a failed try leaves it in place for another test.
bool literal(const QString& text, qsizetype& at, char c)
{
    if (at >= text.size() || text.at(at) != QLatin1Char(c))
        return false;
    ++at;
    return true;
}

} // namespace

QString text(const QDateTime& instant)
{
    return instant.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> parse(const QString& text, bool fractionalSeconds)
{
    qsizetype at = 0;
    const auto year = AsciiDigits::read(text, at, 4);
    if (!year || !literal(text, at, '-'))
        return std::nullopt;
    const auto month = AsciiDigits::read(text, at, 2);
    if (!month || !literal(text, at, '-'))
        return std::nullopt;
    const auto day = AsciiDigits::read(text, at, 2);
    if (!day || !literal(text, at, 'T'))
        return std::nullopt;
    const auto hour = AsciiDigits::read(text, at, 2);
    if (!hour || !literal(text, at, ':'))
        return std::nullopt;
    const auto minute = AsciiDigits::read(text, at, 2);
    if (!minute || !literal(text, at, ':'))
        return std::nullopt;
    const auto second = AsciiDigits::read(text, at, 2);
    if (!second)
        return std::nullopt;
    int milliseconds = 0;
    if (fractionalSeconds) {
        if (!literal(text, at, '.'))
            return std::nullopt;
        int count = 0;
        double fraction = 0;
        double scale = 0.1;
        while (at < text.size() && text.at(at).unicode() >= '0' && text.at(at).unicode() <= '9') {
            fraction += scale * (text.at(at).unicode() - '0');
            scale /= 10;
            ++at;
            ++count;
        }
        if (count == 0)
            return std::nullopt;
        // Rounds to the nearest millisecond; .9996 would give 1000, which QTime rejects, so it
        // stays at 999.
        milliseconds = std::min(999, int(fraction * 1000 + 0.5));
    }
    int offset = 0;
    if (literal(text, at, 'Z')) {
        offset = 0;
    } else if (at < text.size() && (text.at(at) == QLatin1Char('+') || text.at(at) == QLatin1Char('-'))) {
        const int sign = text.at(at) == QLatin1Char('-') ? -1 : 1;
        ++at;
        const auto hours = AsciiDigits::read(text, at, 2);
        if (!hours)
            return std::nullopt;
        // The result is ignored because the colon is optional.
        literal(text, at, ':');
        const auto minutes = AsciiDigits::read(text, at, 2);
        if (!minutes || *hours > 23 || *minutes > 59)
            return std::nullopt;
        offset = sign * (*hours * 3600 + *minutes * 60);
    } else {
        return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;
    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second, milliseconds);
    // QTime takes seconds up to 59, so a leap second written as 60 yields no value.
    if (*year == 0 || !date.isValid() || !time.isValid())
        return std::nullopt;
    // For 07:08:09+02:00 the offset is 7200, giving 05:08:09 UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offset);
}

} // namespace vt::InternetDate
