/*
 * Formats counts through the default QLocale and joins two of them with a slash and a word for the
 * outcome.
 */
#include "library/StatusWords.h"

#include <QLocale>

namespace vt::StatusWords {

QString count(qint64 n)
{
    return QLocale().toString(n);
}

QString finishedCount(qint64 done, qint64 total, bool rebuilt)
{
    return count(done) + QLatin1Char('/') + count(total) + QLatin1Char(' ')
        + (rebuilt ? QStringLiteral("rebuilt") : QStringLiteral("embedded"));
}

} // namespace vt::StatusWords
