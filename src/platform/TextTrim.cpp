/*
 * Cuts characters off both ends of a text and leaves those inside alone; the public trimming
 * functions differ only in the character test they hand to one shared template.
 */
#include "platform/TextTrim.h"

namespace vt::TextTrim {
namespace {

template <typename Test> QString trimmed(const QString& text, Test test)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && test(text.at(start)))
        ++start;
    // Stops at start, so a text made up wholly of matching characters ends with start == end and
    // gives an empty string.
    while (end > start && test(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

bool isWhitespace(QChar c)
{
    // The tab is named apart because Unicode puts it among the control characters, not the space
    // separators.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QString spacesAndTabs(const QString& text)
{
    return trimmed(text, [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
}

QString whitespace(const QString& text)
{
    return trimmed(text, [](QChar c) { return isWhitespace(c); });
}

QString whitespaceAndNewlines(const QString& text)
{
    return trimmed(text, [](QChar c) { return isWhitespace(c) || isLineBreak(c); });
}

QString whitespaceNewlinesAndNul(const QString& text)
{
    return trimmed(text, [](QChar c) { return isWhitespace(c) || isLineBreak(c) || c.isNull(); });
}

} // namespace vt::TextTrim
