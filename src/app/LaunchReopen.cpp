/*
 * Settles one waiting path per call; a path listed twice needs two calls to clear it.
 */
#include "app/LaunchReopen.h"

namespace vt {

bool LaunchReopen::finished(const QString& path, bool ok)
{
    const qsizetype index = waiting.indexOf(path);
    if (index < 0)
        return false;
    waiting.removeAt(index);
    (ok ? reopened : failed).append(path);
    return waiting.isEmpty();
}

} // namespace vt
