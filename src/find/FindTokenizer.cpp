/*
 * Breaks a query text into tokens in two passes. The first splits the text into words, phrases and
 * signs and knows nothing of fields; the second turns each comma into an OR or drops it, and puts
 * the text field of the term before the comma on the term after it. The field is read from the
 * tokens already put out, not from the typed ones, so it travels down a list: keyword:cat,dog,fox
 * gives keyword:dog, and that in turn gives keyword:fox.
 */
#include "find/FindTokenizer.h"

#include "find/FindFields.h"
#include "find/FindWords.h"

namespace vt::FindQuery {

namespace {

using Kind = Token::Kind;

// "-" is not among these, so a hyphen inside a word stays in it: "well-known" is one word.
bool endsWord(QChar c)
{
    return c.isSpace() || c == u'(' || c == u')' || c == u'"' || c == u',' || c == u'&';
}

QList<Token> firstPass(const QString& text)
{
    QList<Token> tokens;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace() || c == u'&') {
            ++i;
        } else if (c == u'(') {
            tokens.append({ Kind::lparen, {} });
            ++i;
        } else if (c == u')') {
            tokens.append({ Kind::rparen, {} });
            ++i;
        } else if (c == u',') {
            tokens.append({ Kind::comma, {} });
            ++i;
        } else if (c == u'"') {
            // Nothing escapes a quote: the next one always closes the phrase, and brackets, commas
            // and OR between the two are plain text.
            const qsizetype close = text.indexOf(u'"', i + 1);
            if (close < 0)
                throw ParseError { FindWords::unmatchedQuote() };
            tokens.append({ Kind::quoted, text.mid(i + 1, close - i - 1) });
            i = close + 1;
        } else if (c == u'-' && i + 1 < n && !text[i + 1].isSpace()) {
            // A minus sign counts only at the start of a term and right before something; a "-"
            // before a space or at the end of the text becomes a word.
            tokens.append({ Kind::minus, {} });
            ++i;
        } else {
            const qsizetype start = i;
            ++i; // a leading "-" belongs to the word
            while (i < n && !endsWord(text[i]))
                ++i;
            const QString word = text.mid(start, i - start);
            // Only capitals make the operator; "or" is searched as a word.
            if (word == u"OR")
                tokens.append({ Kind::orWord, {} });
            else
                tokens.append({ Kind::word, word });
        }
    }
    return tokens;
}

bool isTextField(const QString& name)
{
    return textPrefixes().contains(name);
}

} // namespace

bool hasEarlierOperator(const QString& word, qsizetype before)
{
    for (qsizetype i = 0; i < before && i < word.size(); ++i)
        if (word[i] == u'<' || word[i] == u'>' || word[i] == u'=')
            return true;
    return false;
}

bool hasFieldPrefix(const QString& word)
{
    static const QStringList separators { QStringLiteral(">="), QStringLiteral("<="), QStringLiteral(":"),
        QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("=") };
    // Each separator is tried at its first place only, and not at place 0, where no name stands
    // before it.
    for (const QString& separator : separators) {
        const qsizetype at = word.indexOf(separator);
        if (at > 0 && isField(word.left(at).toLower()))
            return true;
    }
    return false;
}

std::optional<QString> textField(const QList<Token>& emitted)
{
    if (emitted.isEmpty())
        return std::nullopt;
    const Token& last = emitted.back();
    const Token* before = emitted.size() >= 2 ? &emitted[emitted.size() - 2] : nullptr;
    // A field and its value may be two tokens, as a quote ends a word: keyword:"red barn" arrives
    // as the word "keyword:" and a phrase.
    const bool afterFieldWord = before && before->kind == Kind::word && before->text.endsWith(u':');
    if (afterFieldWord
        && ((last.kind == Kind::word && !hasFieldPrefix(last.text)) || last.kind == Kind::quoted)) {
        const QString name = before->text.chopped(1).toLower();
        return isTextField(name) ? std::optional(name) : std::nullopt;
    }
    if (last.kind != Kind::word)
        return std::nullopt;
    const qsizetype colon = last.text.indexOf(u':');
    // No name before the colon, or no value after it.
    if (colon <= 0 || colon == last.text.size() - 1)
        return std::nullopt;
    const QString name = last.text.left(colon).toLower();
    // A colon behind "<", ">" or "=" belongs to a compared value, not to a field name.
    if (!isTextField(name) || hasEarlierOperator(last.text, colon))
        return std::nullopt;
    return name;
}

QList<Token> tokenize(const QString& text)
{
    const QList<Token> first = firstPass(text);
    QList<Token> out;
    out.reserve(first.size());
    std::optional<QString> pending;
    for (qsizetype i = 0; i < first.size(); ++i) {
        const Token& token = first[i];
        if (token.kind == Kind::comma) {
            // Looks past a run of commas. The run still gives one OR: in "a,,b" the second comma
            // finds the OR of the first as its previous token and is dropped.
            qsizetype after = i + 1;
            while (after < first.size() && first[after].kind == Kind::comma)
                ++after;
            const Token* next = after < first.size() ? &first[after] : nullptr;
            const Token* previous = out.isEmpty() ? nullptr : &out.back();
            // A comma with nothing to join on its right is dropped, so "(lake,)" reads as
            // "(lake)"; the next test does the same for the left.
            if (!next || next->kind == Kind::rparen || next->kind == Kind::orWord)
                continue;
            if (!previous || previous->kind == Kind::lparen || previous->kind == Kind::orWord
                || previous->kind == Kind::minus)
                continue;
            // Must come before the OR is appended, as textField() looks at the last tokens.
            pending = textField(out);
            out.append({ Kind::orWord, {} });
            continue;
        }
        if (!pending) {
            out.append(token);
            continue;
        }
        const QString name = *pending;
        // The field serves one token, whatever it is: a bracket or a minus sign uses it up, so in
        // keyword:cat,-dog the word dog has no field.
        pending.reset();
        if (token.kind == Kind::word && !hasFieldPrefix(token.text)) {
            out.append({ Kind::word, name + u':' + token.text });
        } else if (token.kind == Kind::quoted) {
            // Put out as two tokens, the shape a typed field with a phrase has, so that
            // textField() finds the field again at the next comma.
            out.append({ Kind::word, name + u':' });
            out.append(token);
        } else {
            out.append(token);
        }
    }
    return out;
}

} // namespace vt::FindQuery
