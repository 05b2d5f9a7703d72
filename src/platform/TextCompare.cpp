/*
 * Offers two separate notions of sameness. Equality and hashing go by canonical decomposition,
 * while ordering goes by the locale's collation with case ignored and digits taken by value,
 * either through QCollator or as ICU key bytes. An order of 0 therefore does not imply
 * canonicalEqual: "a" and "A" tie in order but are not equal. Collators are built once per thread
 * and kept, so a thread stays with the default locale of its first use.
 */
#include "platform/TextCompare.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <unicode/ucol.h>

#include <cstring>
#include <memory>

namespace vt::TextCompare {

namespace {

bool isPlainAscii(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

QLocale collationLocale()
{
    // The C locale has no collation tables; the neutral English ones stand in.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QCollator& threadCollator()
{
    thread_local QCollator collator = [] {
        QCollator c { collationLocale() };
        // Puts "img2" before "img10".
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return collator;
}

} // namespace

bool canonicalEqual(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    // Text without any non-ASCII character has only one canonical form.
    if (isPlainAscii(a) && isPlainAscii(b))
        return false;
    // Needed even when one side is ASCII: the Kelvin sign U+212A decomposes to a plain K, so the
    // two are equal.
    return a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

std::size_t canonicalHash(const QString& text, std::size_t seed)
{
    // ASCII is its own decomposed form, so this shortcut gives the same hash as the line below
    // would.
    if (isPlainAscii(text))
        return qHash(text, seed);
    return qHash(text.normalized(QString::NormalizationForm_D), seed);
}

int localizedStandard(const QString& a, const QString& b)
{
    return threadCollator().compare(a, b);
}

QCollatorSortKey localizedStandardKey(const QString& text)
{
    return threadCollator().sortKey(text);
}

namespace {

struct CollatorClose {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

// The ICU collator QCollator makes for the thread collator's settings: the
// same locale name, normalization on, case ignored (secondary strength),
// digits by value, punctuation not ignored.
UCollator* threadIcuCollator()
{
    // A failed setup is kept as null, so the thread's later keys all come back empty without
    // another try.
    thread_local std::unique_ptr<UCollator, CollatorClose> collator
        = []() -> std::unique_ptr<UCollator, CollatorClose> {
        const QByteArray name = collationLocale().bcp47Name().replace(u'-', u'_').toLatin1();
        UErrorCode status = U_ZERO_ERROR;
        UCollator* c = ucol_open(name.constData(), &status);
        if (U_FAILURE(status) || !c)
            return nullptr;
        // ICU calls do nothing once status holds a failure, so one check after the four is enough.
        ucol_setAttribute(c, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(c, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(c, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
        ucol_setAttribute(c, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
        if (U_FAILURE(status)) {
            ucol_close(c);
            return nullptr;
        }
        return std::unique_ptr<UCollator, CollatorClose>(c);
    }();
    return collator.get();
}

} // namespace

QByteArray localizedStandardKeyBytes(const QString& text)
{
    UCollator* collator = threadIcuCollator();
    if (!collator)
        return {};
    const auto* chars = reinterpret_cast<const UChar*>(text.constData());
    const auto length = std::int32_t(text.size());
    // A first guess at the key's size: 40 characters get 16 + 40 + 10 = 66 bytes.
    QByteArray key(16 + text.size() + (text.size() >> 2), Qt::Uninitialized);
    std::int32_t size = ucol_getSortKey(
        collator, chars, length, reinterpret_cast<std::uint8_t*>(key.data()), std::int32_t(key.size()));
    // ICU returns the size it needs even when the buffer is too small, so a second call with that
    // size fits.
    if (size > key.size()) {
        key.resize(size);
        size = ucol_getSortKey(collator, chars, length, reinterpret_cast<std::uint8_t*>(key.data()), size);
    }
    // The size counts the zero byte that ends an ICU key, so that byte stays in.
    key.truncate(size);
    return key;
}

int compareKeyBytes(const QByteArray& a, const QByteArray& b)
{
    // Sort keys order by unsigned bytes, as memcmp compares. When the shared length ties, the
    // shorter key comes first, so an empty key precedes the others.
    const int c = std::memcmp(a.constData(), b.constData(), std::size_t(std::min(a.size(), b.size())));
    if (c != 0)
        return c;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace vt::TextCompare
