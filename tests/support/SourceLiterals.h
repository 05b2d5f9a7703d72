#pragma once

#include <QList>
#include <QString>

namespace vt::test {

// One string literal of a source file; adjacent literals are one text.
struct Literal {
    int line = 0;
    QString text;
    bool operator==(const Literal&) const = default;
};

// Every string literal of C++ source text, with the line it starts on.
// Comments, character literals, identifiers and #include names are no texts;
// \u and \U escapes are decoded.
QList<Literal> stringLiterals(const QString& source);

// The characters named by number in code, as in QChar(0x2605), outside
// comments and texts, with the line each is on.
struct CharCode {
    int line = 0;
    char32_t code = 0;
    bool operator==(const CharCode&) const = default;
};
QList<CharCode> charCodes(const QString& source);

// The source files under a folder of the tree (*.cpp and *.h), sorted.
QStringList sourceFiles(const QString& folder);

} // namespace vt::test
