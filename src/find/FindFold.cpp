#include "find/FindFold.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

namespace vt::FindFold {

namespace {

// The first ASCII capital of a text, -1 when there is none, or -2 when the text
// is not plain ASCII: one pass for both questions.
qsizetype firstAsciiCapital(const QString& text)
{
    qsizetype capital = -1;
    const QChar* chars = text.constData();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char16_t c = chars[i].unicode();
        if (c >= 0x80)
            return -2;
        if (capital < 0 && c >= 'A' && c <= 'Z')
            capital = i;
    }
    return capital;
}

// Lowers A to Z by hand: the general case mapping is costly next to a record's
// other work, and for ASCII it does just this.
QString lowerAscii(const QString& text, qsizetype from)
{
    QString lowered = text;
    QChar* chars = lowered.data();
    for (qsizetype i = from, n = lowered.size(); i < n; ++i) {
        const char16_t c = chars[i].unicode();
        if (c >= 'A' && c <= 'Z')
            chars[i] = QChar(char16_t(c + ('a' - 'A')));
    }
    return lowered;
}

} // namespace

QString fold(const QString& text, bool keepCase)
{
    // Most texts of a catalog are plain ASCII: no marks, no widths.
    const qsizetype capital = firstAsciiCapital(text);
    if (capital != -2)
        return keepCase || capital < 0 ? text : lowerAscii(text, capital); // unchanged texts are shared

    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    if (U_FAILURE(status))
        return keepCase ? text : text.toCaseFolded();

    const icu::UnicodeString source(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    icu::UnicodeString decomposed = nfd->normalize(source, status);
    if (U_FAILURE(status))
        return keepCase ? text : text.toCaseFolded();

    icu::UnicodeString kept;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        i += U16_LENGTH(c);
        if (u_charType(c) == U_NON_SPACING_MARK)
            continue;
        const int width = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
        if (width == U_EA_FULLWIDTH || width == U_EA_HALFWIDTH) {
            UErrorCode one = U_ZERO_ERROR;
            const icu::UnicodeString narrow = nfkc->normalize(icu::UnicodeString(c), one);
            kept.append(U_SUCCESS(one) ? narrow : icu::UnicodeString(c));
            continue;
        }
        kept.append(c);
    }
    if (!keepCase)
        kept.foldCase(U_FOLD_CASE_DEFAULT);
    return QString(reinterpret_cast<const QChar*>(kept.getBuffer()), kept.length());
}

} // namespace vt::FindFold
