#include "fileops/FileMove.h"

#include "filestate/OwnFileChanges.h"
#include "platform/NoReplaceMove.h"

#include <cstring>

namespace vt::FileMove {

int move(const QString& from, const QString& to, bool allowSameFileTarget)
{
    OwnFileChanges::shared().note({ from, to });
    return NoReplaceMove::move(from, to, allowSameFileTarget);
}

QString describe(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace vt::FileMove
