/*
 * Reads a typed text as one coordinate and tests values in signed degrees against it. parse()
 * turns the signs between numbers into spaces, parts letters from digits, and sorts the pieces
 * into a side and up to three numbers. The numbers stay text, as both their count and their
 * written decimals decide how near a value must be in matches().
 */
#include "find/GPSQuery.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>

namespace vt::FindQuery {

namespace {

bool isSeparator(QChar c)
{
    static const QString separators = QStringLiteral("°′″'\",;");
    return separators.contains(c);
}

std::optional<qint64> wholeNumber(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // isDigit() also accepts the digits of other scripts, hence the second test. A number too long
    // for 64 bits gives none as well.
    for (const QChar c : text)
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Accepts "48", "48.85" and "48.", but not ".5"; a sign must have been taken off before.
bool isNumberPiece(const QString& piece)
{
    if (piece.startsWith(u'.'))
        return false;
    int dots = 0;
    for (const QChar c : piece) {
        if (c == u'.')
            ++dots;
        else if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    }
    return dots <= 1;
}

QString fixed(double value, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return QString::fromLatin1(buffer);
}

} // namespace

bool localeDecimalComma()
{
    return QLocale().decimalPoint() == QStringLiteral(",");
}

std::optional<GPSQuery> GPSQuery::parse(const QString& input, bool requireHemisphere, bool decimalComma)
{
    QString text = input;
    // Must run before separators become spaces, as the comma is one of them. With a decimal comma
    // "48,85" becomes 48.85, while "48, 51" has no digit right after the comma and stays two
    // numbers.
    if (decimalComma && text.count(u',') == 1 && !text.contains(u'.')) {
        const qsizetype at = text.indexOf(u',');
        if (at > 0 && at < text.size() - 1 && text[at - 1].isDigit() && text[at + 1].isDigit())
            text[at] = u'.';
    }
    text = text.toLower();

    QString normal;
    normal.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (isSeparator(c)) {
            normal += u' ';
            continue;
        }
        // Parts "n48" and "48n" into a letter and a number; 48°51′24″N ends up as "48 51 24 n".
        if (!normal.isEmpty()) {
            const QChar last = normal.back();
            if ((last.isLetter() && c.isDigit()) || (last.isDigit() && c.isLetter()))
                normal += u' ';
        }
        normal += c;
    }

    // Compiled once per thread: every word of a query is tried as a position.
    static thread_local const QRegularExpression spaces(QStringLiteral("\\s+"));
    GPSQuery query;
    for (const QString& piece : normal.split(spaces, Qt::SkipEmptyParts)) {
        if (piece.size() == 1 && QStringLiteral("nsew").contains(piece[0])) {
            // A second letter for the side means that this is not one coordinate.
            if (query.hemisphere)
                return std::nullopt;
            query.hemisphere = piece[0];
            continue;
        }
        // A minus sign stands only before the first number, as signed degrees are written.
        const bool signedNumber = piece.size() > 1 && piece[0] == u'-' && query.numbers.isEmpty();
        const QString number = signedNumber ? piece.mid(1) : piece;
        if (!isNumberPiece(number))
            return std::nullopt;
        // The sign is kept apart from the number, which matches() compares without one.
        query.negative = query.negative || signedNumber;
        query.numbers.append(number);
    }
    if (query.numbers.size() > 3 || (query.negative && query.hemisphere))
        return std::nullopt;
    // The sign tells the side as a hemisphere letter does.
    if (requireHemisphere)
        return (query.hemisphere || query.negative) && !query.numbers.isEmpty() ? std::optional(query)
                                                                                : std::nullopt;
    // Here a letter alone will do: "n" has no numbers and matches every northern latitude.
    if (query.numbers.isEmpty() && !query.hemisphere)
        return std::nullopt;
    return query;
}

bool GPSQuery::matches(double value, bool isLat) const
{
    if (!std::isfinite(value))
        return false;
    if (hemisphere) {
        // Zero counts as north or east, and so never matches a typed minus sign.
        const QChar side = isLat ? (value >= 0 ? u'n' : u's') : (value >= 0 ? u'e' : u'w');
        if (side != *hemisphere)
            return false;
    }
    if (negative && !(value < 0))
        return false;
    if (numbers.isEmpty())
        return true;
    const double v = std::fabs(value);
    const double degrees = std::trunc(v);

    // A typed decimal is compared as the beginning of the written value: 48.85 matches 48.8566,
    // written "48.856600", but not 48.8601.
    if (numbers.size() == 1 && numbers[0].contains(u'.')) {
        const QString& typed = numbers[0];
        const qsizetype dot = typed.indexOf(u'.');
        const std::optional<qint64> whole = wholeNumber(typed.left(dot));
        if (!whole || double(*whole) != degrees)
            return false;
        // Six decimals are all a value is written with; more typed decimals
        // than that cannot be told apart, so only the first six count.
        const QString wanted = typed.left(dot + 1 + 6);
        return fixed(v, 6).startsWith(wanted);
    }

    // For 48.8566 this gives 48 degrees, 51.396 minutes and 23.76 seconds. Parts that were not
    // typed are not compared, so "48" alone matches all of that degree.
    const double minutes = (v - degrees) * 60;
    const double seconds = (minutes - std::trunc(minutes)) * 60;
    const std::optional<qint64> d = wholeNumber(numbers[0]);
    if (!d || double(*d) != degrees)
        return false;
    if (numbers.size() >= 2) {
        const std::optional<qint64> m = wholeNumber(numbers[1]);
        if (!m || double(*m) != std::trunc(minutes))
            return false;
    }
    if (numbers.size() >= 3) {
        const QString& typed = numbers[2];
        // Whole seconds match less than one second to either side, so 24 accepts 23.76; typed
        // decimals must begin the value written with two, as 23.7 does "23.76".
        if (const std::optional<qint64> s = wholeNumber(typed))
            return std::fabs(seconds - double(*s)) < 1;
        return fixed(seconds, 2).startsWith(typed);
    }
    return true;
}

} // namespace vt::FindQuery
