/*
 * Returns fixed reason phrases that start in lower case and have no closing full stop.
 */
#include "library/RebuildWords.h"

namespace vt::RebuildWords {

QString beingWritten()
{
    return QStringLiteral("it is being written right now; try again when that has finished");
}

QString couldNotRead()
{
    return QStringLiteral("the file could not be read");
}

} // namespace vt::RebuildWords
