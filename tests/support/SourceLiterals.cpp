/*
 * Scans C++ source text by hand for string literals and for characters written as numbers.
 * stringLiterals() walks the text once with a single index, where each branch consumes one token
 * and decides whether the next literal still joins the last. charCodes() works the other way
 * round: it overwrites comments and texts with spaces and runs a regular expression over what is
 * left. Both take text, not paths; sourceFiles() supplies the paths.
 */
#include "support/SourceLiterals.h"

#include <QDirIterator>
#include <QRegularExpression>

namespace vt::test {

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The text of an escape sequence starting at source[i] (the backslash); moves
// i past it. \u and \U are decoded so that an escaped symbol is found too.
QString unescape(const QString& source, qsizetype& i)
{
    const qsizetype n = source.size();
    if (i + 1 >= n) {
        ++i;
        return {};
    }
    const QChar kind = source[i + 1];
    if (kind == QLatin1Char('u') || kind == QLatin1Char('U')) {
        const int digits = kind == QLatin1Char('u') ? 4 : 8;
        bool ok = false;
        const uint code = source.mid(i + 2, digits).toUInt(&ok, 16);
        // Moved before the check, so that bad digits cannot hold up the scan. This may pass the
        // end of the text, which is why the caller tests i < n.
        i += 2 + digits;
        if (!ok)
            return {};
        const char32_t point = code;
        return QString::fromUcs4(&point, 1);
    }
    i += 2;
    switch (kind.unicode()) {
    case 'n':
        return QStringLiteral("\n");
    case 't':
        return QStringLiteral("\t");
    default:
        return QString(kind);
    }
}

} // namespace

// Every string literal of C++ source text, with the line it starts on.
// Comments, character literals, identifiers and #include names are no texts.
QList<Literal> stringLiterals(const QString& source)
{
    const QStringView view(source);
    QList<Literal> found;
    bool joinable = false; // the last token was a literal
    int line = 1;
    const qsizetype n = source.size();
    qsizetype i = 0;
    // A joined text keeps the line of its first part. last() needs a non-empty list, which holds
    // because only this function sets `joinable`.
    const auto addText = [&](int start, const QString& text) {
        if (joinable)
            found.last().text += text;
        else
            found.append({ start, text });
        joinable = true;
    };
    while (i < n) {
        const QChar c = source[i];
        if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
        } else if (c.isSpace()) {
            ++i;
        } else if (view.mid(i, 2) == u"//") {
            // Stops at the line end without taking it, so that the first branch counts the line.
            while (i < n && source[i] != QLatin1Char('\n'))
                ++i;
        } else if (view.mid(i, 2) == u"/*") {
            const qsizetype end = source.indexOf(QLatin1String("*/"), i + 2);
            // A comment that is never closed runs to the end of the source.
            const qsizetype stop = end < 0 ? n : end + 2;
            line += int(view.mid(i, stop - i).count(QLatin1Char('\n')));
            i = stop;
        } else if (view.mid(i, 8) == u"#include") {
            while (i < n && source[i] != QLatin1Char('\n'))
                ++i;
            joinable = false;
        } else if (c == QLatin1Char('\'')) {
            // An escaped character is stepped over as a pair, so '\'' ends at its third quote.
            // Without this branch the quote in '"' would open a text.
            for (++i; i < n && source[i] != QLatin1Char('\''); ++i)
                if (source[i] == QLatin1Char('\\'))
                    ++i;
            ++i;
            joinable = false;
        } else if (isWordChar(c)) {
            // Only a word that starts with a digit may contain a quote: in u'x' the quote must be
            // left to open a character literal.
            const bool number = c.isDigit();
            const qsizetype start = i;
            // Digit separators (1'000) belong to the number.
            while (i < n
                && (isWordChar(source[i])
                    || (number && source[i] == QLatin1Char('\'') && i + 1 < n && isWordChar(source[i + 1]))))
                ++i;
            const QString word = source.mid(start, i - start);
            const bool quote = i < n && source[i] == QLatin1Char('"');
            static const QStringList raw { "R", "u8R", "LR", "uR", "UR" };
            static const QStringList prefixes { "u8", "L", "u", "U" };
            if (quote && raw.contains(word)) {
                const qsizetype open = source.indexOf(QLatin1Char('('), i);
                if (open < 0)
                    break;
                // The closing mark repeats the delimiter: for R"x(a)x" the delimiter is x, the
                // mark is )x" and the text is a. Escapes inside stay undecoded, as raw literals
                // have none.
                const QString close = QLatin1Char(')') + source.mid(i + 1, open - i - 1) + QLatin1Char('"');
                const qsizetype end = source.indexOf(close, open);
                const qsizetype stop = end < 0 ? n : end;
                const QString text = source.mid(open + 1, stop - open - 1);
                // Added before the line count moves on, so a text of several lines is listed under
                // its first.
                addText(line, text);
                line += int(text.count(QLatin1Char('\n')));
                i = end < 0 ? n : end + close.size();
            } else if (!(quote && prefixes.contains(word))) {
                // A prefix such as u8 directly before a quote belongs to the literal that the next
                // round reads, so it does not break a run of adjacent ones.
                joinable = false;
            }
        } else if (c == QLatin1Char('"')) {
            QString text;
            for (++i; i < n && source[i] != QLatin1Char('"') && source[i] != QLatin1Char('\n');) {
                if (source[i] == QLatin1Char('\\'))
                    text += unescape(source, i);
                else
                    text += source[i++];
            }
            ++i;
            addText(line, text);
        } else {
            ++i;
            joinable = false;
        }
    }
    return found;
}

QList<CharCode> charCodes(const QString& source)
{
    // Blank out comments and texts, keeping the lines, then look for the calls.
    QString code = source;
    // Characters are replaced one for one, so the length stays valid throughout the loop.
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n;) {
        const QStringView rest = QStringView(code).mid(i);
        if (rest.startsWith(u"//")) {
            while (i < n && code[i] != QLatin1Char('\n'))
                code[i++] = QLatin1Char(' ');
        } else if (rest.startsWith(u"/*")) {
            const qsizetype end = code.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            for (; i < stop; ++i)
                if (code[i] != QLatin1Char('\n'))
                    code[i] = QLatin1Char(' ');
        } else if (code[i] == QLatin1Char('"')) {
            for (code[i++] = QLatin1Char(' ');
                 i < n && code[i] != QLatin1Char('"') && code[i] != QLatin1Char('\n'); ++i) {
                // An escape is blanked as a pair, so that \" does not end the text: all six
                // characters of "a\"b" become spaces.
                if (code[i] == QLatin1Char('\\') && i + 1 < n)
                    code[i++] = QLatin1Char(' ');
                code[i] = QLatin1Char(' ');
            }
            if (i < n && code[i] == QLatin1Char('"'))
                code[i++] = QLatin1Char(' ');
        } else if (code[i] == QLatin1Char('\'') && (i == 0 || !isWordChar(code[i - 1]))) {
            // A character literal; a quote after a digit separates digits.
            for (++i; i < n && code[i] != QLatin1Char('\'') && code[i] != QLatin1Char('\n'); ++i)
                if (code[i] == QLatin1Char('\\'))
                    ++i;
            ++i;
        } else {
            ++i;
        }
    }
    // Only a lone hexadecimal literal matches: QChar(0x2605) and QChar( 0x2605 ) do, QChar(9733)
    // and QChar(code) do not. \b keeps out longer names that end in QChar.
    static const QRegularExpression call(QStringLiteral("\\bQChar\\(\\s*0x([0-9A-Fa-f]+)\\s*\\)"));
    QList<CharCode> found;
    for (auto it = call.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const int line = int(QStringView(code).left(match.capturedStart()).count(QLatin1Char('\n'))) + 1;
        found.append({ line, char32_t(match.captured(1).toUInt(nullptr, 16)) });
    }
    return found;
}

QStringList sourceFiles(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // The iterator promises no order; sorting makes it the same on every run.
    files.sort();
    return files;
}

} // namespace vt::test
