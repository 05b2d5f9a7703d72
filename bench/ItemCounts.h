#pragma once

// The catalog sizes a bench runs at, as given after "--items": "10000,100000".

#include <QList>
#include <QString>

namespace vt::bench {

inline QList<qint64> itemCountsFrom(const QString& list)
{
    QList<qint64> counts;
    for (const QString& count : list.split(QLatin1Char(',')))
        counts << count.toLongLong();
    return counts;
}

} // namespace vt::bench
