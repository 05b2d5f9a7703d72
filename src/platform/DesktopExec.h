#pragma once

#include <QChar>
#include <QHash>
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
// anywhere else inside a larger argument, is refused as a whole. Thumbnailer
// lines are written the same way with codes of their own.
namespace DesktopExec {

// The field codes a kind of line knows; any other is refused.
struct Codes {
    QString known; // filled in
    QString passedOver; // dropped wherever they stand
    QString files; // at most one of them in a line
    QString lists; // several words each, so never inside a script
};

// A desktop entry's: files and URLs, icon, name, the entry's own file.
const Codes& entryCodes();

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
std::optional<Line> parse(const QString& exec, const Codes& codes = entryCodes());

// The program and arguments of each launch for the files: one launch for all
// with %F or %U, one per file with %f or %u, else one launch with the files
// added at the end. Local files stand for URLs as their paths.
QList<QStringList> expand(const Line& line, const Fields& fields, const QStringList& files);

// The program and arguments with each code as one word: a whole argument, or
// in a script a word quoted for the shell. A code without a value is empty.
QStringList fill(const Line& line, const QHash<QChar, QString>& values);

// A key file's string value with its escapes undone: \s \n \t \r and \\. Any
// other backslash stays as it is (\; is an escape of lists only).
QString unescaped(const QString& value);

// The text as one word for a POSIX shell: in single quotes, each ' as '\''.
QString shellQuoted(const QString& text);

} // namespace DesktopExec

} // namespace vt
