#include "platform/DesktopExec.h"

#include <QFileInfo>

namespace vt::DesktopExec {
namespace {

// Characters that must stand between quotes; a space outside them separates.
bool reserved(QChar c)
{
    static const QString set = QStringLiteral("\t\n\"'\\><~|&;$*?#()`");
    return set.contains(c);
}

void addText(Argument& argument, QChar c)
{
    if (argument.pieces.isEmpty() || !argument.pieces.last().code.isNull())
        argument.pieces.append(Piece {});
    argument.pieces.last().text += c;
}

std::optional<QList<Argument>> split(const QString& exec, const Codes& codes)
{
    QList<Argument> arguments;
    Argument current;
    bool inQuotes = false;
    auto finish = [&] {
        // An argument that was only passed-over codes is gone; "" stays an empty one.
        if (!current.pieces.isEmpty() || current.quoted)
            arguments.append(current);
        current = {};
    };
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == QLatin1Char('%')) {
            if (i + 1 >= exec.size())
                return std::nullopt;
            const QChar code = exec[++i];
            if (code == QLatin1Char('%'))
                addText(current, code);
            else if (codes.known.contains(code))
                current.pieces.append(Piece { QString(), code });
            else if (!codes.passedOver.contains(code))
                return std::nullopt;
            continue;
        }
        if (inQuotes) {
            static const QString escapable = QStringLiteral("\"`$\\");
            if (c == QLatin1Char('\\') && i + 1 < exec.size() && escapable.contains(exec[i + 1]))
                addText(current, exec[++i]);
            else if (c == QLatin1Char('"'))
                inQuotes = false;
            else
                addText(current, c);
        } else if (c == QLatin1Char(' ')) {
            finish();
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            current.quoted = true;
        } else if (reserved(c)) {
            return std::nullopt;
        } else {
            addText(current, c);
        }
    }
    if (inQuotes)
        return std::nullopt;
    finish();
    return arguments;
}

bool isWhole(const Argument& argument)
{
    return !argument.quoted && argument.pieces.size() == 1 && !argument.pieces[0].code.isNull();
}

bool hasCodes(const Argument& argument)
{
    for (const Piece& piece : argument.pieces) {
        if (!piece.code.isNull())
            return true;
    }
    return false;
}

QString textOf(const Argument& argument)
{
    QString text;
    for (const Piece& piece : argument.pieces)
        text += piece.text;
    return text;
}

// The argument a POSIX shell runs as its script: the first after the options,
// when one of them is -c. Shells whose quoting differs are not recognised.
qsizetype scriptIndex(const QList<Argument>& arguments)
{
    static const QStringList shells { QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("dash"),
        QStringLiteral("ksh"), QStringLiteral("mksh"), QStringLiteral("ash") };
    if (!shells.contains(QFileInfo(textOf(arguments[0])).fileName()))
        return -1;
    bool command = false;
    qsizetype i = 1;
    for (; i < arguments.size(); ++i) {
        const Argument& arg = arguments[i];
        const QString text = textOf(arg);
        if (hasCodes(arg) || text.size() < 2
            || !(text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))))
            break;
        if (text == QLatin1String("--")) {
            ++i;
            break;
        }
        if (text[0] == QLatin1Char('-') && text[1] != QLatin1Char('-') && text.contains(QLatin1Char('c')))
            command = true;
    }
    return command && i < arguments.size() ? i : -1;
}

// Where a shell script stands at each point, enough to tell the places where a
// single-quoted word is one plain word in every shell taken as POSIX (bash,
// dash, ksh, mksh, ash). It knows plain text, '...', "..." and a backslash
// before a character; anything it cannot follow for sure leaves it lost, and a
// code after that is refused: command substitution, parameter expansion,
// comments, here-documents, arithmetic, and the quoting of some shells only
// ($'...' and $"..." strings, a line continued by a backslash).
class ShellContext {
public:
    void feed(QChar c)
    {
        if (m_lost)
            return;
        if (m_escaped) {
            m_escaped = false;
            // A continued line joins what stands on either side of it.
            if (c == QLatin1Char('\n'))
                m_lost = true;
            m_prev = QChar();
            return;
        }
        switch (m_state) {
        case State::single:
            if (c == QLatin1Char('\''))
                m_state = State::plain;
            break;
        case State::dbl:
            if (c == QLatin1Char('\\'))
                m_escaped = true;
            else if (c == QLatin1Char('"'))
                m_state = State::plain;
            else if (c == QLatin1Char('`') || opensExpansion(c))
                m_lost = true;
            break;
        case State::plain:
            if (c == QLatin1Char('\\'))
                m_escaped = true;
            else if (m_prev == QLatin1Char('$') && (c == QLatin1Char('\'') || c == QLatin1Char('"')))
                m_lost = true; // ANSI-C or translated strings where a shell has them
            else if (c == QLatin1Char('\''))
                m_state = State::single;
            else if (c == QLatin1Char('"'))
                m_state = State::dbl;
            else if (c == QLatin1Char('`') || c == QLatin1Char('#') || opensExpansion(c)
                || (m_prev == QLatin1Char('<') && c == QLatin1Char('<'))
                || (m_prev == QLatin1Char('(') && c == QLatin1Char('(')))
                m_lost = true;
            break;
        }
        m_prev = c;
    }
    // A quoted word may go here; after $ it would become another kind of quoting.
    bool open() const
    {
        return !m_lost && m_state == State::plain && !m_escaped && m_prev != QLatin1Char('$');
    }
    void wordAdded() { m_prev = QLatin1Char('\''); }

private:
    enum class State { plain, single, dbl };
    bool opensExpansion(QChar c) const
    {
        return m_prev == QLatin1Char('$')
            && (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('['));
    }
    State m_state = State::plain;
    bool m_escaped = false;
    bool m_lost = false;
    QChar m_prev;
};

bool scriptAccepts(const Argument& script, const Codes& codes)
{
    ShellContext context;
    for (const Piece& piece : script.pieces) {
        if (piece.code.isNull()) {
            for (QChar c : piece.text)
                context.feed(c);
            continue;
        }
        // A list of files has no one place in a script.
        if (codes.lists.contains(piece.code) || !context.open())
            return false;
        context.wordAdded();
    }
    return true;
}

} // namespace

const Codes& entryCodes()
{
    static const Codes codes { QStringLiteral("fFuUick"), QStringLiteral("dDnNvm"), QStringLiteral("fFuU"),
        QStringLiteral("FU") };
    return codes;
}

std::optional<Line> parse(const QString& exec, const Codes& codes)
{
    std::optional<QList<Argument>> arguments = split(exec, codes);
    if (!arguments || arguments->isEmpty())
        return std::nullopt;
    const Argument& program = arguments->first();
    if (hasCodes(program) || textOf(program).isEmpty())
        return std::nullopt;
    int fileCodes = 0;
    for (const Argument& arg : std::as_const(*arguments)) {
        for (const Piece& piece : arg.pieces) {
            if (!piece.code.isNull() && codes.files.contains(piece.code))
                ++fileCodes;
        }
    }
    if (fileCodes > 1)
        return std::nullopt;
    const qsizetype script = scriptIndex(*arguments);
    for (qsizetype i = 1; i < arguments->size(); ++i) {
        Argument& arg = (*arguments)[i];
        if (i == script) {
            arg.script = true;
            if (!scriptAccepts(arg, codes))
                return std::nullopt;
        } else if (hasCodes(arg) && !isWhole(arg)) {
            return std::nullopt;
        }
    }
    return Line { *arguments };
}

QStringList fill(const Line& line, const QHash<QChar, QString>& values)
{
    QStringList out;
    for (const Argument& arg : line.arguments) {
        if (arg.script) {
            QString text;
            for (const Piece& piece : arg.pieces)
                text += piece.code.isNull() ? piece.text : shellQuoted(values.value(piece.code));
            out.append(text);
        } else if (isWhole(arg)) {
            out.append(values.value(arg.pieces[0].code));
        } else {
            out.append(textOf(arg));
        }
    }
    return out;
}

QString unescaped(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\') || i + 1 >= value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += next;
            break;
        default:
            out += QLatin1Char('\\');
            out += next;
        }
    }
    return out;
}

QString shellQuoted(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QList<QStringList> expand(const Line& line, const Fields& fields, const QStringList& files)
{
    bool many = false;
    bool single = false;
    for (const Argument& arg : line.arguments) {
        for (const Piece& piece : arg.pieces) {
            if (piece.code == QLatin1Char('F') || piece.code == QLatin1Char('U'))
                many = true;
            else if (piece.code == QLatin1Char('f') || piece.code == QLatin1Char('u'))
                single = true;
        }
    }
    auto launch = [&](const QStringList& given) {
        QStringList out;
        for (const Argument& arg : line.arguments) {
            if (arg.script) {
                QString text;
                for (const Piece& piece : arg.pieces) {
                    if (piece.code.isNull())
                        text += piece.text;
                    else if (piece.code == QLatin1Char('i'))
                        text += fields.icon.isEmpty() ? QString()
                                                      : QStringLiteral("--icon ") + shellQuoted(fields.icon);
                    else if (piece.code == QLatin1Char('c'))
                        text += shellQuoted(fields.name);
                    else if (piece.code == QLatin1Char('k'))
                        text += fields.location.isEmpty() ? QString() : shellQuoted(fields.location);
                    else
                        text += shellQuoted(given.first());
                }
                out.append(text);
                continue;
            }
            if (!isWhole(arg)) {
                out.append(textOf(arg));
                continue;
            }
            switch (arg.pieces[0].code.unicode()) {
            case 'f':
            case 'u':
                out.append(given.first());
                break;
            case 'F':
            case 'U':
                out += given;
                break;
            case 'i':
                if (!fields.icon.isEmpty())
                    out += QStringList { QStringLiteral("--icon"), fields.icon };
                break;
            case 'c':
                out.append(fields.name);
                break;
            case 'k':
                if (!fields.location.isEmpty())
                    out.append(fields.location);
                break;
            }
        }
        if (!many && !single)
            out += given;
        return out;
    };
    QList<QStringList> launches;
    if (files.isEmpty())
        return launches;
    if (single) {
        for (const QString& file : files)
            launches.append(launch({ file }));
    } else {
        launches.append(launch(files));
    }
    return launches;
}

} // namespace vt::DesktopExec
