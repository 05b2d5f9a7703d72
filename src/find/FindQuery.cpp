#include "find/FindQuery.h"

#include "find/FindFields.h"
#include "find/FindRecord.h"
#include "find/FindWords.h"
#include "find/GPSQuery.h"

#include <QRegularExpression>

#include <exception>

namespace vt::FindQuery {

namespace {

using Kind = Token::Kind;

constexpr int kMaxDepth = 1000;

bool isHemisphereWord(const QString& word)
{
    return word.size() == 1 && QStringLiteral("nsewNSEW").contains(word[0]);
}

// A minus sign before a decimal number is the sign of a coordinate (-33.9),
// not a word left out.
bool isSignedDecimal(const QString& word)
{
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+\\.[0-9]+$"));
    return decimal.match(word).hasMatch();
}

bool isGPSTailWord(const QString& word)
{
    static const QString allowed = QStringLiteral(".°′″'nsewNSEW");
    if (word.isEmpty())
        return false;
    for (const QChar c : word)
        if (!c.isDigit() && !allowed.contains(c))
            return false;
    return true;
}

// The state of one parse over the tokens.
class Parser {
public:
    Parser(QList<Token> tokens, bool matchCase)
        : m_tokens(std::move(tokens))
        , m_matchCase(matchCase)
        , m_decimalComma(localeDecimalComma())
    {
    }

    bool atEnd() const { return m_position >= m_tokens.size(); }
    const std::optional<QString>& hint() const { return m_hint; }

    Node parseOr()
    {
        QList<Node> groups;
        bool hadTerm = false;
        Node first = parseAnd(hadTerm);
        if (!hadTerm && nextIs(Kind::orWord))
            setHint(FindWords::orNeedsWords());
        else
            groups.append(std::move(first));
        while (nextIs(Kind::orWord)) {
            ++m_position;
            if (atEnd() || nextIs(Kind::rparen) || nextIs(Kind::orWord)) {
                setHint(FindWords::orNeedsWords());
                break;
            }
            bool ignored = false;
            groups.append(parseAnd(ignored));
        }
        if (groups.isEmpty())
            return Node::all();
        if (groups.size() == 1)
            return std::move(groups.front());
        return Node::orOf(std::move(groups));
    }

private:
    bool nextIs(Kind kind) const { return !atEnd() && m_tokens[m_position].kind == kind; }

    void setHint(const QString& hint)
    {
        if (!m_hint)
            m_hint = hint;
    }

    void deeper()
    {
        if (++m_depth > kMaxDepth)
            throw ParseError { FindWords::unmatchedBracket() };
    }

    Node parseAnd(bool& hadTerm)
    {
        QList<Node> terms;
        while (!atEnd() && !nextIs(Kind::rparen) && !nextIs(Kind::orWord))
            terms.append(parseUnary());
        hadTerm = !terms.isEmpty();
        if (terms.isEmpty())
            return Node::all();
        if (terms.size() == 1)
            return std::move(terms.front());
        return Node::andOf(std::move(terms));
    }

    Node parseUnary()
    {
        if (!nextIs(Kind::minus))
            return parsePrimary();
        ++m_position;
        if (nextIs(Kind::word) && isSignedDecimal(m_tokens[m_position].text))
            return plainTerm(QLatin1Char('-') + m_tokens[m_position++].text);
        if (atEnd() || nextIs(Kind::rparen) || nextIs(Kind::orWord))
            return Node::all();
        deeper();
        Node inner = parseUnary();
        --m_depth;
        return Node::notOf(std::move(inner));
    }

    Node parsePrimary()
    {
        const Token token = m_tokens[m_position];
        switch (token.kind) {
        case Kind::quoted:
            ++m_position;
            return Node::textOf(std::nullopt, TextPattern(token.text, m_matchCase, true, false));
        case Kind::word:
            ++m_position;
            return term(token.text);
        case Kind::lparen: {
            ++m_position;
            deeper();
            Node inner = parseOr();
            if (!nextIs(Kind::rparen))
                throw ParseError { FindWords::unmatchedBracket() };
            ++m_position;
            --m_depth;
            return inner;
        }
        case Kind::rparen:
            throw ParseError { FindWords::unmatchedBracket() };
        case Kind::minus:
        case Kind::orWord:
        case Kind::comma:
            ++m_position;
            return Node::all();
        }
        return Node::all();
    }

    Node plainWord(const QString& word) const
    {
        return Node::textOf(std::nullopt, TextPattern(word, m_matchCase, false, false));
    }

    Node term(const QString& word)
    {
        static const QStringList separators { QStringLiteral(">="), QStringLiteral("<="), QStringLiteral(":"),
            QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("=") };
        qsizetype at = -1;
        QString separator;
        for (const QString& candidate : separators) {
            const qsizetype found = word.indexOf(candidate);
            if (found >= 0 && (at < 0 || found < at)) {
                at = found;
                separator = candidate;
            }
        }
        const QString field = at > 0 ? word.left(at).toLower() : QString();
        if (at < 0 || field.isEmpty() || !isField(field))
            return plainTerm(word);

        QString value = word.mid(at + separator.size());
        bool quoted = false;
        if (value.isEmpty() && !atEnd()) {
            const Token& next = m_tokens[m_position];
            if (next.kind == Kind::quoted) {
                value = next.text;
                quoted = true;
                ++m_position;
            } else if (next.kind == Kind::word && !hasFieldPrefix(next.text)) {
                value = next.text;
                ++m_position;
            }
        }
        if (field == u"gps" && !quoted) {
            QStringList ignored;
            if (const std::optional<QString> joined = gpsTail(value, false, ignored))
                value = *joined;
        }
        if (std::optional<Node> node = fieldNode(field, separator, value, m_matchCase, quoted))
            return std::move(*node);
        setHint(FindWords::couldNotRead(word));
        return Node::textOf(std::nullopt, TextPattern::plain(word, m_matchCase));
    }

    Node plainTerm(const QString& word)
    {
        QStringList consumed;
        const std::optional<QString> joined = gpsTail(word, true, consumed);
        if (!joined)
            return plainWord(word);
        QList<Node> words { plainWord(word) };
        for (const QString& more : consumed)
            words.append(plainWord(more));
        return Node::orOf(
            { Node::textOf(QList<int> { FindRecord::kGPSKey }, TextPattern(*joined, false, false, true)),
                Node::andOf(std::move(words)) });
    }

    // Joins the words that follow into one position while the whole still
    // reads as one; nothing when no word joins. Among plain words the
    // hemisphere may stand apart at either end (48.85 N, N 48.85): the words
    // join as long as they read as a position, and only the whole needs it.
    std::optional<QString> gpsTail(const QString& word, bool requireHemisphere, QStringList& consumed)
    {
        if (!GPSQuery::parse(word, false, m_decimalComma))
            return std::nullopt;
        const qsizetype start = m_position;
        QString joined = word;
        while (nextIs(Kind::word) && isGPSTailWord(m_tokens[m_position].text)) {
            const QString& next = m_tokens[m_position].text;
            const QString candidate = joined + u' ' + next;
            const std::optional<GPSQuery> read = GPSQuery::parse(candidate, false, m_decimalComma);
            // Decimal degrees take no minutes: among plain words a number
            // after them is the next position's (-33.9 18.4E).
            if (!read || (requireHemisphere && read->numbers.size() > 1 && read->numbers[0].contains(u'.')))
                break;
            joined = candidate;
            consumed.append(next);
            ++m_position;
            // A hemisphere written on its own after the numbers ends the
            // position: 48.85 N 2.29 E is two.
            if (isHemisphereWord(next) && !read->numbers.isEmpty())
                break;
        }
        if (consumed.isEmpty() || !GPSQuery::parse(joined, requireHemisphere, m_decimalComma)) {
            m_position = start;
            consumed.clear();
            return std::nullopt;
        }
        return joined;
    }

    QList<Token> m_tokens;
    bool m_matchCase = false;
    bool m_decimalComma = false;
    qsizetype m_position = 0;
    std::optional<QString> m_hint;
    int m_depth = 0;
};

} // namespace

Node literal(const QString& text, bool matchCase)
{
    static thread_local const QRegularExpression spaces(QStringLiteral("\\s+"));
    QList<Node> words;
    for (const QString& piece : text.split(spaces, Qt::SkipEmptyParts))
        words.append(Node::textOf(std::nullopt, TextPattern::plain(piece, matchCase)));
    return Node::andOf(std::move(words));
}

Parsed parse(const QString& text, bool matchCase)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return { Node::all(), std::nullopt };
    try {
        Parser parser(tokenize(trimmed), matchCase);
        Node node = parser.parseOr();
        if (!parser.atEnd())
            throw ParseError { FindWords::unmatchedBracket() };
        return { std::move(node), parser.hint() };
    } catch (const ParseError& error) {
        return { literal(trimmed, matchCase), error.hint };
    } catch (const std::exception&) {
        return { literal(trimmed, matchCase), FindWords::searchingAsText() };
    }
}

} // namespace vt::FindQuery
