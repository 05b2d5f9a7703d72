/*
 * Remembers two answers per folder: the error that shows it absent, and the name of the empty
 * folder left where a drive was mounted. Each method searches its hash first and asks the disk
 * only on a miss.
 */
#include "filestate/CheckedFolders.h"

#include "filestate/FileStateCheck.h"
#include "platform/PathText.h"

#include <cerrno>

namespace vt {

namespace {

// Below the deepest folder that is there, everything was on the drive.
std::optional<QString> emptyFolderAbove(const QString& folder, const FileStateCheck::Disk& disk)
{
    for (QString at = folder; at.size() > 1; at = PathText::folderOf(at)) {
        if (!FileStateCheck::answersWith(disk.lstat(at, nullptr)))
            continue;
        if (disk.emptyFolder && disk.emptyFolder(at))
            return PathText::nameOf(at);
        // Only the deepest folder still there is judged: if it isn't empty, folders above it are
        // not tried.
        break;
    }
    return std::nullopt;
}

} // namespace

int CheckedFolders::absence(const QString& folder, const FileStateCheck::Disk& disk)
{
    auto found = m_absence.constFind(folder);
    if (found == m_absence.constEnd()) {
        const int error = disk.lstat(folder, nullptr);
        // Other errors, such as EACCES, count as 0 because they don't prove absence.
        found = m_absence.insert(folder, error == ENOENT || error == ENOTDIR ? error : 0);
    }
    return *found;
}

QString CheckedFolders::unmountedDriveName(
    const QString& path, const QString& volumeText, const FileStateCheck::Disk& disk)
{
    const QString folder = PathText::folderOf(path);
    auto found = m_driveNames.constFind(folder);
    if (found == m_driveNames.constEnd())
        found = m_driveNames.insert(folder, emptyFolderAbove(folder, disk));
    return found->value_or(volumeText);
}

} // namespace vt
