#include "find/FindFold.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

namespace vt::FindFold {

namespace {

bool isAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

QString foldAscii(const QString& text, bool keepCase)
{
    if (keepCase)
        return text; // shared, not copied
    for (const QChar c : text) {
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            return text.toLower();
    }
    return text;
}

} // namespace

QString fold(const QString& text, bool keepCase)
{
    // Most texts of a catalog are plain ASCII: no marks, no widths.
    if (isAscii(text))
        return foldAscii(text, keepCase);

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
