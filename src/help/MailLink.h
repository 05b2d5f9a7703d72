#pragma once

#include <QString>
#include <QUrl>

namespace vt {

// The mailto: link that hands a report to the desktop's mail program. The
// program gets the link as one argument of a command, and Linux refuses an
// argument longer than 128 KB; xdg-email may encode it once more on its way.
// So a link is kept to 32 KB once encoded, a quarter of that limit: a longer
// body loses first what its overlong lines hold past 1,000 characters (a
// note pasted whole, say), then its last lines, and ends with a sentence
// that says it was shortened. Scrubbed text in, so a cut never reveals more.
namespace MailLink {

inline constexpr qsizetype kMaxChars = 32 * 1024;
inline constexpr qsizetype kMaxLineChars = 1000;

QUrl make(const QString& address, const QString& subject, const QString& body);

} // namespace MailLink
} // namespace vt
