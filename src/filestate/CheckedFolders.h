#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace vt {

namespace FileStateCheck {
struct Disk;
}

// What one check learns of its files' folders, each folder looked at once
// however many files it holds: a catalog of a drive that is not there has
// thousands of files in each folder that is gone. Made for one check: folders
// come and go between checks. Not shared between threads.
class CheckedFolders {
public:
    // Whether the folder is not there (lstat says ENOENT or ENOTDIR), so that
    // nothing in it is either; that error, else 0.
    int absence(const QString& folder, const FileStateCheck::Disk& disk);
    // The name of a recorded drive that is not mounted, for a path that now
    // lies on the start-up disk: the folder it was mounted on, left empty
    // there, else the recorded volume text, as the desktop names a drive
    // without a label. Never the start-up disk's: that disk is connected.
    QString unmountedDriveName(
        const QString& path, const QString& volumeText, const FileStateCheck::Disk& disk);

private:
    QHash<QString, int> m_absence;
    // By the path's folder: the empty folder's name, or none for the volume text.
    QHash<QString, std::optional<QString>> m_driveNames;
};

} // namespace vt
