#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vt::FindQuery {

// What a query text is broken into before it is parsed.
struct Token {
    enum class Kind { quoted, word, lparen, rparen, minus, orWord, comma };
    Kind kind = Kind::word;
    QString text; // quoted and word

    bool operator==(const Token&) const = default;
};

// A query that cannot be read as it stands; the hint is shown beside the bar.
struct ParseError {
    QString hint;
};

// Words, phrases, brackets, minus signs and OR; commas become OR and carry a
// text field over to the next word (keyword:cat,dog). Throws ParseError for a
// quote without its partner.
QList<Token> tokenize(const QString& text);

// The text field, lower-cased, that the last of the tokens belongs to; none
// for number, date and fixed-value fields.
std::optional<QString> textField(const QList<Token>& emitted);
// The word starts with a field name followed by an operator.
bool hasFieldPrefix(const QString& word);
// One of "<", ">", "=" occurs in the word before the index.
bool hasEarlierOperator(const QString& word, qsizetype before);

} // namespace vt::FindQuery
