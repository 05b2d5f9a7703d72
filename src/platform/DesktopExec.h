#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

// The command line of a desktop entry (its Exec value, already unescaped as a
// string value): split into arguments by the entry quoting rules, with the
// field codes filled in. A file always reaches the program as one argument of
// its own; only the script of a shell run with -c takes one inside its text,
// quoted for that shell. A line that breaks the rules, or that would put a file
// anywhere else inside a larger argument, is refused as a whole.
namespace DesktopExec {

// One stretch of an argument: plain text, or a field code to fill in.
struct Piece {
    QString text;
    QChar code; // null for plain text
};

struct Argument {
    QList<Piece> pieces;
    bool quoted = false; // some of it stood between double quotes
    bool script = false; // the script of a shell's -c: codes are filled in quoted for it
};

struct Line {
    QList<Argument> arguments; // the program first
};

// What the codes other than the files stand for.
struct Fields {
    QString icon; // %i: "--icon" and it, nothing when empty
    QString name; // %c
    QString location; // %k: the entry's own file, nothing when unknown
};

// The line split and checked; none when it is refused.
std::optional<Line> parse(const QString& exec);

// The program and arguments of each launch for the files: one launch for all
// with %F or %U, one per file with %f or %u, else one launch with the files
// added at the end. Local files stand for URLs as their paths.
QList<QStringList> expand(const Line& line, const Fields& fields, const QStringList& files);

// The text as one word for a POSIX shell: in single quotes, each ' as '\''.
QString shellQuoted(const QString& text);

} // namespace DesktopExec

} // namespace vt
