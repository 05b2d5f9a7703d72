#pragma once

#include <QChar>
#include <QString>

namespace vt {

// Trimming with the character sets date and tag readers rely on: white space
// alone (space separators and tab), with line breaks, or with NUL characters too.
namespace TextTrim {

bool isWhitespace(QChar c); // Zs and tab
bool isLineBreak(QChar c); // LF, VT, FF, CR, NEL, LS, PS

// Plain spaces and tabs only, as line-based texts (find fields, licences,
// crash reports) are laid out.
QString spacesAndTabs(const QString& text);
QString whitespace(const QString& text);
QString whitespaceAndNewlines(const QString& text);
QString whitespaceNewlinesAndNul(const QString& text);

} // namespace TextTrim
} // namespace vt
