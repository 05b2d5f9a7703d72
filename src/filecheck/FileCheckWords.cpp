#include "filecheck/FileCheckWords.h"

#include "library/StatusWords.h"

namespace vt::FileCheckWords {

QString movedBack(qsizetype count, const QString& name)
{
    if (count == 1)
        return QStringLiteral("“") + name
            + QStringLiteral("” was moved back to where it was; the catalog follows it.");
    return StatusWords::count(count)
        + QStringLiteral(" files were moved back to where they were; the catalog follows them.");
}

} // namespace vt::FileCheckWords
