#include "fileops/SafeCopy.h"

#include "platform/NoReplaceMove.h"

#include <cerrno>
#include <cstring>

namespace vt::SafeCopy {

namespace {

Step failure(int error)
{
    return Step::failedWith(QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

QString partialName(const QString& target)
{
    return NoReplaceMove::partialName(target);
}

Step moveNoReplace(const QString& from, const QString& to)
{
    const int error = NoReplaceMove::move(from, to, false);
    if (error == 0)
        return Step::ok();
    if (error == EEXIST)
        return { Step::Kind::taken, {} };
    return failure(error);
}

Step copyComplete(const QString& from, const QString& to)
{
    const int error = NoReplaceMove::copyComplete(from, to);
    if (error == 0)
        return Step::ok();
    if (error == EEXIST)
        return { Step::Kind::taken, {} };
    return failure(error);
}

} // namespace vt::SafeCopy
