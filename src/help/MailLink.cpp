#include "help/MailLink.h"

#include "help/HelpWords.h"

#include <QStringList>

namespace vt::MailLink {
namespace {

// Every reserved character encoded, so that "&" or "+" in a body stay text.
QString encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString linkText(const QString& address, const QString& subject, const QString& body)
{
    return QStringLiteral("mailto:") + encoded(address).replace(QStringLiteral("%40"), QStringLiteral("@"))
        + QStringLiteral("?subject=") + encoded(subject) + QStringLiteral("&body=") + encoded(body);
}

// The length of one character once encoded: its UTF-8 bytes, three
// characters each unless it is one of the few left as they are.
qsizetype encodedLength(char32_t c)
{
    if (c < 0x80) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '-' || c == '.' || c == '_' || c == '~';
        return plain ? 1 : 3;
    }
    return c < 0x800 ? 6 : c < 0x10000 ? 9 : 12;
}

// How much of `text` stays within `maxChars` characters and `maxEncoded`
// encoded ones, without splitting a character or a ‹marker›.
qsizetype keptLength(const QString& text, qsizetype maxChars, qsizetype maxEncoded)
{
    qsizetype at = 0;
    qsizetype cost = 0;
    qsizetype markerStart = -1;
    while (at < text.size()) {
        const bool pair = text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
        const qsizetype width = pair ? 2 : 1;
        // A lone surrogate goes out as the replacement character.
        const char32_t c = pair      ? QChar::surrogateToUcs4(text[at], text[at + 1])
            : text[at].isSurrogate() ? char32_t(0xFFFD)
                                     : char32_t(text[at].unicode());
        if (at + width > maxChars || cost + encodedLength(c) > maxEncoded)
            return markerStart >= 0 ? markerStart : at;
        if (c == 0x2039)
            markerStart = at;
        else if (c == 0x203A)
            markerStart = -1;
        cost += encodedLength(c);
        at += width;
    }
    return at;
}

QString shortened(const QString& body, qsizetype budget)
{
    // After a blank line, as the last line of the body.
    const QString note = QLatin1Char('\n') + HelpWords::reportShortened() + QLatin1Char('\n');
    qsizetype room = budget - encoded(note).size();
    const QString ellipsis = QStringLiteral("\u2026");
    QStringList lines = body.split(QLatin1Char('\n'));
    if (body.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    QString kept;
    for (QString line : lines) {
        if (line.size() > kMaxLineChars)
            line = line.left(keptLength(line, kMaxLineChars, line.size() * 12)) + ellipsis;
        line += QLatin1Char('\n');
        const qsizetype cost = encoded(line).size();
        if (cost > room) {
            const QString part
                = line.left(keptLength(line, line.size(), room - encoded(ellipsis).size() - 3));
            if (!part.isEmpty())
                kept += part + ellipsis + QLatin1Char('\n');
            break;
        }
        kept += line;
        room -= cost;
    }
    return kept + note;
}

} // namespace

QUrl make(const QString& address, const QString& subject, const QString& body)
{
    QString text = linkText(address, subject, body);
    if (text.size() > kMaxChars) {
        const qsizetype budget = kMaxChars - linkText(address, subject, {}).size();
        text = linkText(address, subject, shortened(body, budget));
    }
    return QUrl(text, QUrl::StrictMode);
}

} // namespace vt::MailLink
