#include "find/TextPattern.h"

#include "find/FindFold.h"

#include <QStringList>

namespace vt::FindQuery {

namespace {

QString squeezed(const QString& folded)
{
    // Compiled once per thread: a query of many words builds a pattern per word.
    static thread_local const QRegularExpression spaces(QStringLiteral("\\s+"));
    return folded.split(spaces, Qt::SkipEmptyParts).join(u' ');
}

bool isSpace(char32_t c)
{
    return QChar::isSpace(c);
}

} // namespace

TextPattern::TextPattern(const QString& text, bool matchCase, bool quoted, bool gpsOnly)
    : needle(squeezed(FindFold::fold(text, matchCase)))
    , matchCase(matchCase)
    , gps(GPSQuery::parse(text, !gpsOnly, localeDecimalComma()))
{
    if (quoted) {
        const QStringList words = needle.split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            return;
        QStringList escaped;
        for (const QString& word : words)
            escaped << QRegularExpression::escape(word);
        QRegularExpression expression(QStringLiteral("(?<![\\p{L}\\p{N}])")
                + escaped.join(QStringLiteral("\\s+")) + QStringLiteral("(?![\\p{L}\\p{N}])"),
            QRegularExpression::UseUnicodePropertiesOption);
        if (expression.isValid()) {
            expression.optimize();
            regex = std::move(expression);
        }
        return;
    }
    if (needle.contains(u'*') || needle.contains(u'?')) {
        std::vector<char32_t> scalars;
        for (const char32_t c : needle.toUcs4())
            scalars.push_back(c);
        wildcard = std::move(scalars);
    }
}

TextPattern TextPattern::plain(const QString& text, bool matchCase)
{
    TextPattern pattern;
    pattern.needle = FindFold::fold(text, matchCase);
    pattern.matchCase = matchCase;
    return pattern;
}

bool TextPattern::matchesText(const QString& value) const
{
    if (wildcard)
        return wildcardSearch(*wildcard, value);
    if (regex)
        return regex->match(value).hasMatch();
    return value.contains(needle);
}

bool TextPattern::wildcardSearch(const std::vector<char32_t>& pattern, const QString& text)
{
    const std::size_t n = pattern.size();
    std::vector<char> active(n + 1, 0), next(n + 1, 0);
    const auto close = [&](std::vector<char>& set) {
        for (std::size_t k = 0; k < n; ++k)
            if (set[k] && pattern[k] == U'*')
                set[k + 1] = 1;
    };
    active[0] = 1;
    close(active);
    if (active[n])
        return true;
    if (text.isEmpty())
        return false;
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            i += 2;
        } else {
            ++i;
        }
        std::fill(next.begin(), next.end(), 0);
        for (std::size_t k = 0; k < n; ++k) {
            if (!active[k])
                continue;
            if (pattern[k] == U'?') {
                if (!isSpace(c))
                    next[k + 1] = 1;
            } else if (pattern[k] == U'*') {
                if (!isSpace(c))
                    next[k] = 1;
            } else if (pattern[k] == c) {
                next[k + 1] = 1;
            }
        }
        next[0] = 1;
        close(next);
        if (next[n])
            return true;
        active.swap(next);
    }
    return false;
}

} // namespace vt::FindQuery
