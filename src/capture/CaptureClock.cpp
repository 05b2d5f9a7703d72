/*
 * Turns the date and offset texts found in images into one fixed form, and prints moments for
 * display. Text that cannot be read gives no value. normalized() handles the clock and
 * offsetText() the offset; splitDateWithOffset() applies both to a text that holds the two
 * together. Both shared formatters work in UTC, so the computer's own time zone does not shift a
 * clock.
 */
#include "capture/CaptureClock.h"

#include "platform/TextTrim.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace vt::CaptureClock {
namespace {

// The text split into characters as the user sees them.
QStringList graphemes(const QString& text)
{
    // A base letter with combining marks counts as one entry, so positions in the list are those
    // the user would count. Empty text gives an empty list.
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

bool isNumber(const QString& character)
{
    // Wider than 0 to 9: digits of other scripts and signs such as ½ pass as well, which is why
    // offsetText() checks the hours with isASCIIDigits() before converting them.
    return character.size() == 1 && character.at(0).isNumber();
}

bool isASCIIDigits(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    }
    // Empty text has no digits and is refused, though the loop finds nothing wrong with it.
    return !text.isEmpty();
}

} // namespace

QTimeZone utc()
{
    return QTimeZone::utc();
}

QCalendar calendar()
{
    return QCalendar(QCalendar::System::Gregorian);
}

const DateFormatter& parser()
{
    static const DateFormatter shared(QStringLiteral("yyyy:MM:dd HH:mm:ss"), DateFormatter::Zone::utc);
    return shared;
}

const DateFormatter& dayTimeText()
{
    static const DateFormatter shared(QStringLiteral("yyyy-MM-dd HH:mm:ss"), DateFormatter::Zone::utc);
    return shared;
}

std::optional<QString> normalized(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QStringList characters = graphemes(TextTrim::whitespaceAndNewlines(*text));
    // 19 is the length of "yyyy:MM:dd HH:mm:ss". Longer text is cut there:
    // "2024-05-01T10:20:30.25" becomes "2024:05:01 10:20:30".
    if (characters.size() < 19)
        return std::nullopt;
    QStringList clock = characters.mid(0, 19);
    auto is = [&](int position, const char* a, const char* b) {
        const QString& c = clock.at(position - 1);
        return c == QLatin1String(a) || c == QLatin1String(b);
    };
    // Positions count from 1 here and from 0 below, so position 5 is clock[4].
    if (!is(5, ":", "-") || !is(8, ":", "-") || !is(11, " ", "T") || !is(14, ":", ":") || !is(17, ":", ":"))
        return std::nullopt;
    clock[4] = QStringLiteral(":");
    clock[7] = QStringLiteral(":");
    clock[10] = QStringLiteral(" ");
    const QString result = clock.join(QString());
    // The year 0000 is refused here, whatever the parser would make of it.
    if (result.startsWith(QLatin1String("0000")))
        return std::nullopt;
    // So far only the separators have been checked; whether the rest makes a date is left to the
    // parser.
    if (!parser().date(result))
        return std::nullopt;
    return result;
}

std::optional<QString> offsetText(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // The form cameras write, read without taking the text apart: asked for
    // every item's moment, the general reading below was a good part of it.
    const QString& t = *text;
    const auto digit = [&t](qsizetype i) { return t.at(i) >= u'0' && t.at(i) <= u'9'; };
    if (t.size() == 6 && (t.at(0) == u'+' || t.at(0) == u'-') && digit(1) && digit(2) && t.at(3) == u':'
        && digit(4) && digit(5)) {
        const int hours = (t.at(1).unicode() - u'0') * 10 + (t.at(2).unicode() - u'0');
        const int minutes = (t.at(4).unicode() - u'0') * 10 + (t.at(5).unicode() - u'0');
        // "+14:59" still passes and "+15:00" does not; a text of this form never reaches the
        // general reading.
        if (hours > 14 || minutes > 59)
            return std::nullopt;
        return t;
    }
    const QString trimmed = TextTrim::whitespace(*text);
    if (trimmed == QLatin1String("Z"))
        return QStringLiteral("+00:00");
    const QStringList characters = graphemes(trimmed);
    if (characters.isEmpty()
        || (characters.first() != QLatin1String("+") && characters.first() != QLatin1String("-")))
        return std::nullopt;
    // What is not a number is skipped, so "+0530" and "+05 30" both end as "+05:30". Two digits
    // are hours alone, "+05" giving "+05:00", while "+5" is refused.
    QString digits;
    for (qsizetype i = 1; i < characters.size(); ++i) {
        if (isNumber(characters.at(i)))
            digits += characters.at(i);
    }
    if (digits.size() != 2 && digits.size() != 4)
        return std::nullopt;
    const QString hoursText = digits.left(2);
    if (!isASCIIDigits(hoursText))
        return std::nullopt;
    const int hours = hoursText.toInt();
    if (hours > 14)
        return std::nullopt;
    int minutes = 0;
    if (digits.size() == 4) {
        const QString minutesText = digits.right(2);
        minutes = isASCIIDigits(minutesText) ? minutesText.toInt() : 0;
        if (minutes > 59)
            return std::nullopt;
    }
    return characters.first() + QString::asprintf("%02d:%02d", hours, minutes);
}

std::optional<ClockWithOffset> splitDateWithOffset(const QString& text)
{
    const std::optional<QString> clock = normalized(text);
    if (!clock)
        return std::nullopt;
    const QStringList rest = graphemes(TextTrim::whitespace(text)).mid(19);
    // Steps over fractional seconds: of "2024:05:01 10:20:30.25+02:00" the rest is ".25+02:00" and
    // the tail "+02:00".
    qsizetype i = 0;
    while (i < rest.size() && (rest.at(i) == QLatin1String(".") || isNumber(rest.at(i))))
        ++i;
    const QString tail = rest.mid(i).join(QString());
    // A missing or unreadable offset does not spoil the date; the clock is returned without one.
    return ClockWithOffset { *clock, offsetText(tail) };
}

QString dayTime(const QDateTime& instant, const std::optional<QString>& subseconds)
{
    QString digits;
    if (subseconds) {
        for (const QString& character : graphemes(*subseconds)) {
            if (isNumber(character))
                digits += character;
        }
    }
    QString text = dayTimeText().string(instant);
    // Cut, not rounded or padded: "1239" gives ".123" and "5" gives ".5".
    if (!digits.isEmpty())
        text += QLatin1Char('.') + digits.left(3);
    return text;
}

} // namespace vt::CaptureClock
