/*
 * Finds a display name for a drive that is gone by walking up from the path's folder to the
 * deepest one that answers lstat, and remembers the outcome for each folder, a walk that found no
 * name included.
 */
#include "filestate/UnmountedDriveNames.h"

#include "filestate/FileStateCheck.h"
#include "platform/PathText.h"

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
        // The deepest folder that answers decides: when it is not known to be empty, nothing above
        // it is tried.
        break;
    }
    return std::nullopt;
}

} // namespace

QString UnmountedDriveNames::name(
    const QString& path, const QString& volumeText, const FileStateCheck::Disk& disk)
{
    const QString folder = PathText::folderOf(path);
    auto found = m_byFolder.constFind(folder);
    if (found == m_byFolder.constEnd())
        found = m_byFolder.insert(folder, emptyFolderAbove(folder, disk));
    // The volume text is not stored, so two paths in one folder can still fall back to different
    // texts.
    return found->value_or(volumeText);
}

} // namespace vt
