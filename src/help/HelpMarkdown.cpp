/*
 * Turns a small dialect of Markdown into HTML. render() gives the text to a fresh Renderer, which
 * drops comments and then walks the lines: line() recognises one block, appends its markup to
 * m_out and returns the index of the next line to read. Paragraph lines wait in m_paragraph until
 * flush(), and open lists stay on a stack until closeLists(), so a block of another kind calls
 * flush() before it writes. Text within blocks goes through inlineMarkup(), and headings are also
 * collected with their ids for the caller.
 */
#include "help/HelpMarkdown.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace vt::HelpMarkdown {
namespace {

const QString kFence = QStringLiteral("```");

bool isBlank(QChar c)
{
    // Tabs and the space separators; a lone carriage return stays text.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// Cuts only what isBlank() accepts, so a no-break space goes but a carriage return stays.
QString trim(const QString& s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && isBlank(s[from]))
        ++from;
    while (to > from && isBlank(s[to - 1]))
        --to;
    return s.mid(from, to - from);
}

bool insideCodeSpan(const QString& text)
{
    // An odd number of backticks means that one is still open.
    return text.count(QLatin1Char('`')) % 2 == 1;
}

// The cache is keyed by the pattern's address, not its text, so pass string literals: a reused
// buffer would fetch the wrong expression. Use the returned reference at once, as a later insert
// may move the entries.
const QRegularExpression& re(const char* pattern)
{
    // One compiled pattern per literal; the patterns are few and fixed.
    static thread_local QHash<const char*, QRegularExpression> compiled;
    auto it = compiled.find(pattern);
    if (it == compiled.end())
        it = compiled.insert(pattern,
            QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::UseUnicodePropertiesOption));
    return *it;
}

struct HeadingLine {
    int level;
    QString text;
};

// Expects a trimmed line. "### Save" gives level 3 and "Save", while "#tag" and a bare "##" stay
// text for want of a space.
std::optional<HeadingLine> heading(const QString& trimmed)
{
    int n = 0;
    while (n < trimmed.size() && trimmed[n] == QLatin1Char('#'))
        ++n;
    if (n < 1 || n > 6 || trimmed.size() <= n || trimmed[n] != QLatin1Char(' '))
        return std::nullopt;
    return HeadingLine { n, trim(trimmed.mid(n)) };
}

struct ListLine {
    int indent;
    QString tag;
    QString text;
};

// Needs the untrimmed line, as the leading spaces decide the nesting.
std::optional<ListLine> listItem(const QString& line)
{
    int indent = 0;
    while (indent < line.size() && line[indent] == QLatin1Char(' '))
        ++indent;
    const QString rest = line.mid(indent);
    if (rest.isEmpty())
        return std::nullopt;
    if (rest.size() >= 2 && QStringLiteral("-*+").contains(rest[0]) && rest[1] == QLatin1Char(' '))
        return ListLine { indent, QStringLiteral("ul"), trim(rest.mid(2)) };
    // A fourth digit is counted only to rule the line out: "12) Open" is an item, "2024. Open" is
    // text. The number itself is dropped.
    int digits = 0;
    while (digits < rest.size() && digits < 4 && rest[digits].isNumber())
        ++digits;
    if (digits >= 1 && digits <= 3 && rest.size() >= digits + 2
        && (rest[digits] == QLatin1Char('.') || rest[digits] == QLatin1Char(')'))
        && rest[digits + 1] == QLatin1Char(' '))
        return ListLine { indent, QStringLiteral("ol"), trim(rest.mid(digits + 2)) };
    return std::nullopt;
}

bool isTableRule(const QString& line)
{
    const QString t = trim(line);
    if (!t.startsWith(QLatin1Char('|')) || !t.contains(QLatin1Char('-')))
        return false;
    for (QChar c : t) {
        if (c != QLatin1Char('|') && c != QLatin1Char('-') && c != QLatin1Char(':') && c != QLatin1Char(' '))
            return false;
    }
    return true;
}

QStringList cells(const QString& trimmed)
{
    QString s = trimmed;
    if (s.startsWith(QLatin1Char('|')))
        s.remove(0, 1);
    if (s.endsWith(QLatin1Char('|')))
        s.chop(1);
    // An escaped bar becomes U+0001 while the row is split and a plain bar afterwards, so "| a \|
    // b | c |" gives "a | b" and "c".
    s.replace(QStringLiteral("\\|"), QString(QChar(1)));
    QStringList out;
    for (QString piece : s.split(QLatin1Char('|'))) {
        piece.replace(QChar(1), QLatin1Char('|'));
        out.append(trim(piece));
    }
    return out;
}

bool isRule(const QString& trimmed)
{
    // Three or more of one marker and nothing else: "-----" is a rule, "- - -" is not.
    for (const char* marker : { "---", "***", "___" }) {
        const QChar c = QLatin1Char(marker[0]);
        if (!trimmed.startsWith(QLatin1String(marker)))
            continue;
        bool only = true;
        for (QChar x : trimmed)
            only = only && x == c;
        if (only)
            return true;
    }
    return false;
}

// The letters and numbers of a lower-cased text, runs of anything else
// between them made one "-".
QString condense(const QString& text)
{
    QString out;
    bool gap = false;
    for (QChar c : text) {
        if (c.isLetterOrNumber()) {
            // The dash is written only once more text follows, so none leads or trails: "(save &
            // open)" becomes "save-open".
            if (gap && !out.isEmpty())
                out += QLatin1Char('-');
            gap = false;
            out += c;
        } else {
            gap = true;
        }
    }
    return out;
}

// Holds the state of a single text. Nothing resets the output, slugs or part count, so each run
// needs a new object.
class Renderer {
public:
    Rendered run(const QString& text)
    {
        QString source = text;
        source.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_lines = withoutComments(source).split(QLatin1Char('\n'));
        qsizetype i = 0;
        while (i < m_lines.size())
            i = line(i);
        // A waiting paragraph or open list belongs inside the section, so both end before it does.
        flush();
        closeLists(-1);
        if (m_sectionOpen)
            m_out += QStringLiteral("</section>\n");
        return { m_out, m_headings };
    }

private:
    qsizetype line(qsizetype i)
    {
        const QString& raw = m_lines[i];
        const QString t = trim(raw);
        // Tested first so that code is escaped but never parsed. A block with no closing fence
        // runs to the end of the text, and the index returned then lies past the last line, which
        // ends the loop in run().
        if (t.startsWith(kFence)) {
            flush();
            closeLists(-1);
            QStringList code;
            qsizetype j = i + 1;
            while (j < m_lines.size() && !trim(m_lines[j]).startsWith(kFence))
                code.append(m_lines[j++]);
            m_out += QStringLiteral("<pre><code>") + escape(code.join(QLatin1Char('\n')))
                + QStringLiteral("</code></pre>\n");
            return j + 1;
        }
        if (t.isEmpty()) {
            flush();
            if (i + 1 < m_lines.size() && !m_lists.isEmpty()) {
                // A list survives a blank line only if the next line is an item or starts with two
                // spaces.
                const QString& next = m_lines[i + 1];
                if (!listItem(next) && !next.startsWith(QStringLiteral("  ")))
                    closeLists(-1);
            }
            return i + 1;
        }
        if (t.startsWith(QLatin1Char('>'))) {
            flush();
            closeLists(-1);
            QStringList quoted;
            qsizetype j = i;
            for (; j < m_lines.size(); ++j) {
                QString q = trim(m_lines[j]);
                if (!q.startsWith(QLatin1Char('>')))
                    break;
                q.remove(0, 1);
                if (q.startsWith(QLatin1Char(' ')))
                    q.remove(0, 1);
                quoted.append(q);
            }
            // A quote is rendered as a text of its own, so it may hold lists or further quotes,
            // and its headings do not reach m_headings.
            m_out += QStringLiteral("<blockquote class=\"box\">")
                + render(quoted.join(QLatin1Char('\n'))).html + QStringLiteral("</blockquote>\n");
            return j;
        }
        if (const auto h = heading(t)) {
            flush();
            closeLists(-1);
            const QString base = slug(h->text);
            // The first use of a slug stays bare and later ones are numbered: "setup", then
            // "setup-2".
            const int n = ++m_slugs[base];
            const QString id = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
            m_headings.append({ h->level, plainText(h->text), id });
            if (h->level == 2) {
                if (m_sectionOpen)
                    m_out += QStringLiteral("</section>\n");
                // Part classes run from 1 to 9 and start over, so the tenth part is part-1 again.
                // A section lasts until the next level 2 heading or the end of the text.
                const int p = ++m_parts;
                m_out += QStringLiteral("<section class=\"part part-%1\">\n").arg((p - 1) % 9 + 1);
                m_sectionOpen = true;
            }
            m_out += QStringLiteral("<h%1 id=\"%2\">").arg(h->level).arg(id) + inlineMarkup(h->text)
                + QStringLiteral("</h%1>\n").arg(h->level);
            return i + 1;
        }
        if (m_lists.isEmpty() && isRule(t)) {
            flush();
            m_out += QStringLiteral("<hr>\n");
            return i + 1;
        }
        if (t.startsWith(QLatin1Char('|')) && i + 1 < m_lines.size() && isTableRule(m_lines[i + 1])) {
            flush();
            closeLists(-1);
            m_out += QStringLiteral("<table><thead><tr>");
            for (const QString& cell : cells(t))
                m_out += QStringLiteral("<th>") + inlineMarkup(cell) + QStringLiteral("</th>");
            m_out += QStringLiteral("</tr></thead><tbody>\n");
            qsizetype j = i + 2;
            for (; j < m_lines.size(); ++j) {
                const QString row = trim(m_lines[j]);
                if (!row.startsWith(QLatin1Char('|')))
                    break;
                m_out += QStringLiteral("<tr>");
                for (const QString& cell : cells(row))
                    m_out += QStringLiteral("<td>") + inlineMarkup(cell) + QStringLiteral("</td>");
                m_out += QStringLiteral("</tr>\n");
            }
            m_out += QStringLiteral("</tbody></table>\n");
            return j;
        }
        if (const auto item = listItem(raw)) {
            flush();
            // With items indented 0, 2 and 0, the third one closes the inner list here and carries
            // on the outer one below.
            if (!m_lists.isEmpty() && item->indent < m_lists.last().indent)
                closeLists(item->indent);
            // Bullets and numbers at one indent are separate lists; indent - 1 makes closeLists()
            // take this level as well.
            if (!m_lists.isEmpty() && m_lists.last().indent == item->indent
                && m_lists.last().tag != item->tag)
                closeLists(item->indent - 1);
            // Deeper lists are closed by now, so this means the same level. A deeper item instead
            // opens its list while the parent item is still open, which nests it there.
            if (!m_lists.isEmpty() && m_lists.last().indent >= item->indent) {
                if (m_lists.last().itemOpen)
                    m_out += QStringLiteral("</li>\n");
            } else {
                m_out += QLatin1Char('<') + item->tag + QLatin1Char('>');
                m_lists.append({ item->indent, item->tag, false });
            }
            m_out += QStringLiteral("<li>") + inlineMarkup(item->text);
            m_lists.last().itemOpen = true;
            return i + 1;
        }
        // A line below an item is marked up by itself, so emphasis cannot run across the break;
        // paragraph lines are joined before markup.
        if (!m_lists.isEmpty() && m_lists.last().itemOpen)
            m_out += QLatin1Char(' ') + inlineMarkup(t);
        else
            m_paragraph.append(t);
        return i + 1;
    }

    void flush()
    {
        if (m_paragraph.isEmpty())
            return;
        m_out += QStringLiteral("<p>") + inlineMarkup(m_paragraph.join(QLatin1Char(' ')))
            + QStringLiteral("</p>\n");
        m_paragraph.clear();
    }

    // Closes the lists indented deeper than downTo, innermost first; -1 closes them all, as
    // indents start at 0.
    void closeLists(int downTo)
    {
        while (!m_lists.isEmpty() && m_lists.last().indent > downTo) {
            const List list = m_lists.takeLast();
            if (list.itemOpen)
                m_out += QStringLiteral("</li>");
            m_out += QStringLiteral("</") + list.tag + QStringLiteral(">\n");
        }
    }

    struct List {
        int indent;
        QString tag;
        bool itemOpen;
    };

    QStringList m_lines;
    QString m_out;
    QHash<QString, int> m_slugs;
    QStringList m_paragraph;
    QList<List> m_lists;
    QList<Heading> m_headings;
    bool m_sectionOpen = false;
    int m_parts = 0;
};

} // namespace

QString withoutComments(const QString& text)
{
    // Where the current comment began, kept so that one that never ends can be put back as text.
    struct Opening {
        qsizetype outCount;
        QString before;
        qsizetype line;
        QString from;
    };
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList out;
    bool inFence = false;
    bool inComment = false;
    std::optional<Opening> opening;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // Fences count only outside a comment, and comments inside a fence are kept, so code
        // samples can show them.
        if (!inComment && trim(line).startsWith(kFence)) {
            out.append(line);
            inFence = !inFence;
            continue;
        }
        if (inFence) {
            out.append(line);
            continue;
        }
        QString kept;
        bool touched = inComment;
        QString rest = line;
        while (!rest.isEmpty()) {
            if (inComment) {
                const qsizetype end = rest.indexOf(QStringLiteral("-->"));
                if (end < 0) {
                    rest.clear();
                } else {
                    rest = rest.mid(end + 3);
                    inComment = false;
                    opening.reset();
                }
                continue;
            }
            const qsizetype start = rest.indexOf(QStringLiteral("<!--"));
            if (start < 0) {
                kept += rest;
                rest.clear();
            } else if (insideCodeSpan(kept + rest.left(start))) {
                kept += rest;
                rest.clear();
            } else {
                kept += rest.left(start);
                opening = Opening { out.size(), kept, i, rest.mid(start) };
                rest = rest.mid(start + 4);
                inComment = true;
                touched = true;
            }
        }
        // A line that held only comment is dropped, as an empty line in its place would end the
        // paragraph around it.
        if (touched && trim(kept).isEmpty())
            continue;
        out.append(kept);
    }
    // The comment never closed: lines kept before it stay, and everything from its opening mark on
    // is restored as written.
    if (inComment && opening) {
        QStringList result = out.mid(0, opening->outCount);
        result.append(opening->before + opening->from);
        result += lines.mid(opening->line + 1);
        return result.join(QLatin1Char('\n'));
    }
    return out.join(QLatin1Char('\n'));
}

Rendered render(const QString& text)
{
    return Renderer().run(text);
}

QString inlineMarkup(const QString& text)
{
    QString s = text;
    // Order matters here. Escaped asterisks and code spans are first parked behind control
    // characters, then the text is escaped, and only then are tags added, so the tags are not
    // escaped and code is not read as markup. A code span holding a*b* waits as entry 0 and comes
    // back with its asterisks.
    s.replace(QStringLiteral("\\*"), QString(QChar(4)));
    QStringList codes;
    QString spanned;
    qsizetype at = 0;
    while (at < s.size()) {
        const qsizetype open = s.indexOf(QLatin1Char('`'), at);
        if (open < 0)
            break;
        const qsizetype close = s.indexOf(QLatin1Char('`'), open + 1);
        if (close < 0)
            break;
        spanned += s.mid(at, open - at);
        spanned += QChar(2) + QString::number(codes.size()) + QChar(3);
        codes.append(
            QStringLiteral("<code>") + escape(s.mid(open + 1, close - open - 1)) + QStringLiteral("</code>"));
        at = close + 1;
    }
    spanned += s.mid(at);
    s = escape(spanned);
    s.replace(re(R"(\[([^\]]+)\]\(([^)\s]+)\))"), QStringLiteral("<a href=\"\\2\">\\1</a>"));
    s.replace(re(R"(\*\*([^*]+)\*\*)"), QStringLiteral("<strong>\\1</strong>"));
    // An asterisk that touches a word character on its outer side is left alone, so 2*3*4 stays as
    // typed.
    s.replace(re(R"((?<![\w*])\*([^*\s][^*]*)\*(?![\w*]))"), QStringLiteral("<em>\\1</em>"));
    for (qsizetype k = 0; k < codes.size(); ++k)
        s.replace(QChar(2) + QString::number(k) + QChar(3), codes[k]);
    // Comes last, since an asterisk put back sooner could be taken for emphasis.
    s.replace(QChar(4), QLatin1Char('*'));
    return s;
}

QString escape(const QString& text)
{
    // A single pass, so the ampersand of a new entity is not escaped again. Single quotes are left
    // as they are, so attribute values need double quotes.
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString plainText(const QString& text)
{
    // The result is plain text, not HTML, so it has to be escaped before it goes into a page.
    QString s = text;
    s.remove(QStringLiteral("**"));
    s.remove(QLatin1Char('`'));
    s.replace(re(R"(\[([^\]]*)\]\([^)]*\))"), QStringLiteral("\\1"));
    s.replace(re(R"((?<![\w*])\*([^*]+)\*(?![\w*]))"), QStringLiteral("\\1"));
    return s;
}

QString slug(const QString& text)
{
    const QString out = condense(plainText(text).toLower());
    return out.isEmpty() ? QStringLiteral("section") : out;
}

} // namespace vt::HelpMarkdown
