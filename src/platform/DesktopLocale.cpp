#include "platform/DesktopLocale.h"

namespace vt::DesktopLocale {

QStringList keys(const QString& locale)
{
    QString rest = locale.trimmed();
    QString modifier;
    if (const qsizetype at = rest.indexOf(QLatin1Char('@')); at >= 0) {
        modifier = rest.mid(at + 1);
        rest.truncate(at);
    }
    if (const qsizetype dot = rest.indexOf(QLatin1Char('.')); dot >= 0)
        rest.truncate(dot);
    QString country;
    if (const qsizetype under = rest.indexOf(QLatin1Char('_')); under >= 0) {
        country = rest.mid(under + 1);
        rest.truncate(under);
    }
    const QString& lang = rest;
    // C and POSIX (C.UTF-8 too) have no translations.
    if (lang.isEmpty() || lang == QLatin1String("C") || lang == QLatin1String("POSIX"))
        return {};
    QStringList result;
    if (!country.isEmpty() && !modifier.isEmpty())
        result << lang + QLatin1Char('_') + country + QLatin1Char('@') + modifier;
    if (!country.isEmpty())
        result << lang + QLatin1Char('_') + country;
    if (!modifier.isEmpty())
        result << lang + QLatin1Char('@') + modifier;
    result << lang;
    return result;
}

QStringList fromVariables(
    const QString& language, const QString& lcAll, const QString& lcMessages, const QString& lang)
{
    QString chosen;
    for (const QString* candidate : { &language, &lcAll, &lcMessages, &lang }) {
        if (!candidate->isEmpty()) {
            chosen = *candidate;
            break;
        }
    }
    QStringList result;
    for (const QString& locale : chosen.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        for (const QString& key : keys(locale))
            if (!result.contains(key))
                result << key;
    return result;
}

const QStringList& ofRun()
{
    static const QStringList run = fromVariables(qEnvironmentVariable("LANGUAGE"),
        qEnvironmentVariable("LC_ALL"), qEnvironmentVariable("LC_MESSAGES"), qEnvironmentVariable("LANG"));
    return run;
}

} // namespace vt::DesktopLocale
