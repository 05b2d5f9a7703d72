/*
 * Prepares a typed term once and then tests many texts with it, in one of three ways: a wildcard
 * search, an expression for a quoted phrase, or a plain search for the needle. Only the needle is
 * folded here, so matchesText() must be given values folded the same way.
 */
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

} // namespace

// The coordinate is read from the text as typed, not from the needle. Outside a position-only term
// it needs a side, so that plain numbers stay words.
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
        for (const QString& word : words) {
            escaped << QRegularExpression::escape(word);
            if (word.size() > phraseWord.size())
                phraseWord = word;
        }
        // Neither edge may touch a letter or a digit, so "tent" is not found in "content". Words
        // may be parted by any white space, and "*" and "?" are escaped to stand for themselves.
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
        // Whole characters rather than UTF-16 units, so that "?" also stands for one beyond the
        // first 65,536.
        const auto scalars = needle.toUcs4();
        wildcard = WildcardPattern(std::vector<char32_t>(scalars.begin(), scalars.end()));
    }
}

TextPattern TextPattern::plain(const QString& text, bool matchCase)
{
    TextPattern pattern;
    pattern.needle = FindFold::fold(text, matchCase);
    pattern.matchCase = matchCase;
    return pattern;
}

bool TextPattern::matchesText(QStringView value, const FindStop& stop) const
{
    if (wildcard)
        return wildcard->search(value, stop);
    // The plain search is cheap and spares most texts the expression.
    if (regex)
        return value.contains(phraseWord) && regex->match(value).hasMatch();
    return value.contains(needle);
}

} // namespace vt::FindQuery
