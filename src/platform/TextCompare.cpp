#include "platform/TextCompare.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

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

QCollator& threadCollator()
{
    thread_local QCollator collator = [] {
        // The C locale has no collation tables; the neutral English ones stand in.
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator c { locale };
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
    return a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

std::size_t canonicalHash(const QString& text, std::size_t seed)
{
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

} // namespace vt::TextCompare
