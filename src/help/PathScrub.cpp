#include "help/PathScrub.h"

#include <algorithm>

namespace vt::PathScrub {
namespace {

const QChar kSlash = QLatin1Char('/');

// What may stand in a file or folder name next to a slash.
bool isNameChar(QChar c)
{
    if (c.isSpace())
        return false;
    switch (c.unicode()) {
    case '"':
    case '\'':
    case '(':
    case ')':
    case '<':
    case '>':
    case ',':
    case ';':
    case ':':
    case '=':
    case '/':
    case 0x2039:
    case 0x203A:
        return false;
    default:
        return true;
    }
}

// Where a path that goes on at `from` ends.
qsizetype pathEnd(const QString& s, qsizetype from)
{
    static const QString stops = QStringLiteral("\"'()<>,;\n");
    while (from < s.size() && !stops.contains(s[from]))
        ++from;
    return from;
}

// A parenthesised part of a name ("Taxes (2024)") is short; looking no
// further back keeps a line of ")/)/)/" linear.
constexpr qsizetype kMaxGroup = 256;

// The "(" that opens the group closed at `close`, not before `floor`.
qsizetype openingOf(const QString& s, qsizetype close, qsizetype floor)
{
    int depth = 0;
    for (qsizetype i = close; i >= std::max(floor, close - kMaxGroup); --i) {
        if (s[i] == QLatin1Char(')'))
            ++depth;
        else if (s[i] == QLatin1Char('(') && --depth == 0)
            return i;
        else if (s[i] == QLatin1Char('\n'))
            break;
    }
    return -1;
}

// The start of the relative path whose first slash is at `slash`: back over
// the name before it, and over further words one space apart, up to any
// other separator, two spaces or a tab.
qsizetype relativeStart(const QString& s, qsizetype slash, qsizetype floor)
{
    qsizetype i = slash;
    for (;;) {
        while (i > floor && isNameChar(s[i - 1]))
            --i;
        if (i > floor && s[i - 1] == QLatin1Char(')')) {
            const qsizetype open = openingOf(s, i - 1, floor);
            if (open >= 0) {
                i = open;
                continue;
            }
            return i;
        }
        if (i - 2 >= floor && s[i - 1] == QLatin1Char(' ')
            && (isNameChar(s[i - 2]) || s[i - 2] == QLatin1Char(')'))) {
            --i;
            continue;
        }
        return i;
    }
}

bool isSystemName(const QString& s, qsizetype slash)
{
    static const QString name = QStringLiteral("GNU/Linux");
    const qsizetype from = slash - 3;
    const qsizetype to = from + name.size();
    if (from < 0 || to > s.size() || QStringView(s).mid(from, name.size()) != name)
        return false;
    // Standing alone: "GNU/Linux/x" is a path like any other.
    auto apart = [](QChar c) { return !isNameChar(c) && c != kSlash; };
    return (from == 0 || apart(s[from - 1])) && (to == s.size() || apart(s[to]));
}

} // namespace

QString replacePaths(const QString& line, const QString& mark)
{
    QString out;
    qsizetype copied = 0;
    qsizetype at = 0;
    while ((at = line.indexOf(kSlash, at)) >= 0) {
        qsizetype runEnd = at;
        while (runEnd < line.size() && line[runEnd] == kSlash)
            ++runEnd;
        const bool nameBefore = at > copied
            && (isNameChar(line[at - 1])
                || (line[at - 1] == QLatin1Char(')') && openingOf(line, at - 1, copied) >= 0));
        const bool nameAfter = runEnd < line.size() && isNameChar(line[runEnd]);
        if ((!nameBefore && !nameAfter) || isSystemName(line, at)) {
            at = runEnd;
            continue;
        }
        // After a scheme ("file://host", "smb:///x") the path starts behind
        // its two slashes, so that the address is taken out whole after it.
        const bool scheme = at > 0 && line[at - 1] == QLatin1Char(':') && runEnd - at >= 2;
        const qsizetype start = nameBefore ? relativeStart(line, at, copied) : scheme ? at + 2 : runEnd - 1;
        const qsizetype end = pathEnd(line, runEnd);
        out += QStringView(line).mid(copied, start - copied);
        out += mark;
        copied = end;
        at = end;
    }
    if (copied == 0)
        return line;
    out += QStringView(line).mid(copied);
    return out;
}

} // namespace vt::PathScrub
