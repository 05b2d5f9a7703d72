#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace vt {

namespace FileStateCheck {
struct Disk;
}

// The names of recorded drives that are not mounted, for paths that now lie on
// the start-up disk. The files of one folder share the answer, so a check of
// thousands of items on a drive that is not there looks at each of their
// folders once. Made for one check: folders come and go between checks. Not
// shared between threads.
class UnmountedDriveNames {
public:
    // The folder the drive was mounted on, left empty there, else the recorded
    // volume text, as the desktop names a drive without a label. Never the
    // start-up disk's: that disk is connected.
    QString name(const QString& path, const QString& volumeText, const FileStateCheck::Disk& disk);

private:
    // By the path's folder: the empty folder's name, or none for the volume text.
    QHash<QString, std::optional<QString>> m_byFolder;
};

} // namespace vt
