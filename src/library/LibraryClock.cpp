/*
 * Backs LibraryClock's two default functions with the system's uptime and current UTC time.
 */
#include "library/LibraryClock.h"

#include "metadata/DetailsReader.h"

namespace vt {

double LibraryClock::systemUptime()
{
    return DetailsReaderParts::uptime();
}

QDateTime LibraryClock::systemNow()
{
    return QDateTime::currentDateTimeUtc();
}

} // namespace vt
