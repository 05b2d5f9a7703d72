/*
 * Asks the file system with one call per question, lstat for the entry itself and stat for what it
 * leads to; any failure of the call reads as absent.
 */
#include "platform/PathPresence.h"

#include <QFile>

#include <sys/stat.h>

namespace vt::PathPresence {

bool exists(const QString& path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool reaches(const QString& path, bool* isFolder)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    if (isFolder)
        *isFolder = S_ISDIR(info.st_mode);
    return true;
}

} // namespace vt::PathPresence
