#pragma once

#include "filestate/DriveFileNumbers.h"

#include <QByteArray>

#include <ctime>
#include <functional>
#include <optional>

namespace vt {

// One walk over a drive, below the drive root's open folder: every folder the
// user may read, never through a symbolic link and never into another mount.
// A folder whose stamp is as it was when it was last read, and was read well
// after its last change, is not read again, so a walk over a drive it has
// seen costs one look at each folder. Updates the drive's file numbers as it
// goes. Touches the drive: background work only.
class DriveWalk {
public:
    // Changes made this long before a folder is read may not have reached its
    // change time yet: coarse file-system clocks give one time to changes
    // made within a tick.
    static constexpr qint64 kSettleSeconds = 2;

    struct Counts {
        qsizetype visited = 0;
        qsizetype read = 0;
    };

    // `rootFd` is the drive root's folder, kept open by the caller; `stop` is
    // asked before each folder; `wallNow` gives the time file-system change
    // times are told in.
    DriveWalk(DriveFileNumbers& numbers, int rootFd, quint64 device, std::function<bool()> stop,
        std::function<timespec()> wallNow = {});

    // Walks the folder and everything below it; false when stopped before the end.
    bool run(DriveFileNumbers::Folder from);

    Counts counts() const { return m_counts; }

    // The folder at this path below the root, opened without passing a link or
    // another mount; -1 (errno set) when it cannot be.
    static int openFolder(int rootFd, const QByteArray& relative);
    // The name of the entry with this number in an open folder; none when there is none.
    static std::optional<QByteArray> nameOf(int folderFd, quint64 fileNumber);

private:
    bool read(DriveFileNumbers::Folder folder, int fd, const DriveFileNumbers::Stamp& stamp);

    DriveFileNumbers& m_numbers;
    const int m_rootFd;
    const quint64 m_device;
    std::function<bool()> m_stop;
    std::function<timespec()> m_wallNow;
    Counts m_counts;
};

} // namespace vt
