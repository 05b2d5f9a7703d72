/*
 * Supplies the fixed failure texts that a rebuild attaches to items it skipped, could not read or
 * found changed meanwhile.
 */
#include "details/RebuildWords.h"

namespace vt::RebuildWords {

QString beingWritten()
{
    return QStringLiteral("it is being written right now; try again when that has finished");
}

QString couldNotRead()
{
    return QStringLiteral("File missing or unreadable at its known path");
}

QString changedDuringRebuild()
{
    return QStringLiteral("changed-during-rebuild");
}

} // namespace vt::RebuildWords
