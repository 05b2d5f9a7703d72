/*
 * Judges and cleans typed text one UTF-16 code unit at a time, without shared state. A file name
 * goes through its checks in a fixed order, and the first broken rule ends the work and is the one
 * reported. An annotation is not refused but rewritten, with tabs and line ends replaced and other
 * control characters left out.
 */
#include "library/InputSafety.h"

namespace vt::InputSafety {

namespace {

// Embeddings, overrides and isolates; the marks U+200E, U+200F and U+061C are
// allowed.
bool changesDirection(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// General category Cc. Every such character lies in the basic plane, so code
// units are enough.
bool isControl(char16_t c)
{
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

bool hasControl(const QString& text)
{
    for (QChar c : text) {
        if (isControl(c.unicode()))
            return true;
    }
    return false;
}

QString withoutControls(const QString& text)
{
    // The usual case returns the same implicitly shared string, so no characters are copied.
    if (!hasControl(text))
        return text;
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        if (!isControl(c.unicode()))
            kept.append(c);
    }
    return kept;
}

} // namespace

NameCheck checkName(const QString& typed)
{
    // Looks at the raw text, because withoutControls keeps these characters: they are format
    // characters, not controls.
    for (QChar c : typed) {
        if (changesDirection(c.unicode()))
            return NameCheck::invalid(NameCheck::Refusal::directionCharacters);
    }
    // Trimming comes second, so a space behind a dropped control character goes too. Tabs and line
    // feeds are controls here: "a", tab, "b" becomes "ab".
    const QString name = withoutControls(typed).trimmed();
    if (name.isEmpty())
        return NameCheck::invalid(NameCheck::Refusal::emptyName);
    if (name.contains(QLatin1Char('/')))
        return NameCheck::invalid(NameCheck::Refusal::slash);
    if (name.startsWith(QLatin1Char('.')))
        return NameCheck::invalid(NameCheck::Refusal::leadingDot);
    // Counts bytes, not characters: 127 two-byte letters make 254 and pass, 128 make 256 and are
    // refused.
    if (name.toUtf8().size() >= 256)
        return NameCheck::invalid(NameCheck::Refusal::tooLong);
    return NameCheck::valid(name);
}

QString cleanText(const QString& text, bool keepLineBreaks)
{
    if (!hasControl(text))
        return text;
    const QChar lineBreak = keepLineBreaks ? QLatin1Char('\n') : QLatin1Char(' ');
    QString cleaned;
    cleaned.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\t') {
            cleaned.append(QLatin1Char(' '));
        } else if (c == u'\n') {
            cleaned.append(lineBreak);
        } else if (c == u'\r') {
            cleaned.append(lineBreak);
            // A carriage return and line feed pair is one break.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (!isControl(c)) {
            // Surrogate halves are not controls, so characters beyond the basic plane stay whole.
            cleaned.append(QChar(c));
        }
    }
    return cleaned;
}

} // namespace vt::InputSafety
