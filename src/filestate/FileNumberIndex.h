#pragma once

#include "filestate/DriveFileNumbers.h"
#include "filestate/DriveWalk.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vt {

class SerialQueue;

// Linux has no unprivileged call from a file number to a path. This index
// keeps, for each drive, which folder holds each file by number, from
// background walks of everything the user may read on the drive (not into
// other mounts, not through links). A number it does not know starts a walk;
// until a walk that began after the number was first asked for has ended, the
// answer is "still searching", never "not found". Walks after the first read
// only the folders that changed. Every answer is checked on the disk: the path
// is there and has that number on that drive. What a walk learnt holds for one
// file system at one mount point: a device number goes to the next card in a
// reader, and a drive mounted again elsewhere is walked from its new place.
// Scans also note where they saw files. Lock-guarded; any thread. Lookups
// touch drives: not on the main thread.
class FileNumberIndex {
public:
    using Clock = std::chrono::steady_clock;

    // A drive is walked at most this often, so a pass over many missing files
    // costs one walk; a number asked for meanwhile waits for the next.
    static constexpr std::chrono::seconds kWalkGap { 10 };
    // Files noted by scans kept at most, over all drives.
    static constexpr qsizetype kMaxNoted = 2'000'000;

    struct Seams {
        std::function<Clock::time_point()> now;
        // Runs a walk off the calling thread; by default on the index's own queue.
        std::function<void(std::function<void()>)> background;
        // Runs work once the delay has passed, on any thread.
        std::function<void(Clock::duration delay, std::function<void()>)> after;
        // The time file-system change times are told in; the real time by default.
        std::function<timespec()> wallNow;
        // The text naming the file system on a device now; VolumeID's by default.
        std::function<QString(quint64 device)> volumeOf;
    };

    struct Answer {
        Answer() = default;
        Answer(std::optional<QString> found)
            : path(std::move(found))
        {
        }
        static Answer stillSearching()
        {
            Answer answer;
            answer.searching = true;
            return answer;
        }
        // Where the file is now; none when it is not on its drive.
        std::optional<QString> path;
        // Not known yet: the drive's walk has not answered.
        bool searching = false;
    };

    static FileNumberIndex& shared();
    explicit FileNumberIndex(Seams seams = {});
    ~FileNumberIndex();
    FileNumberIndex(const FileNumberIndex&) = delete;
    FileNumberIndex& operator=(const FileNumberIndex&) = delete;

    // The folders a catalog may reach, walked before the rest of their drive;
    // an empty list forgets the catalog.
    void setRoots(const QUuid& owner, const QStringList& roots);
    // Where a scan saw a file, or many at once. A scan notes every file it
    // adds and few are ever asked for: notes are indexed at the next lookup,
    // not as they come.
    void note(const QString& path, quint64 device, quint64 inode);
    struct Seen {
        QString path;
        quint64 device = 0;
        quint64 inode = 0;
    };
    // Taken whole: a scan hands over the paths it noted, which are moved in,
    // not counted again on the thread that indexes them.
    void note(std::vector<Seen> seen);

    // Where the file with this number on the drive mounted at `volumePath` is now.
    Answer path(const QString& volumePath, quint64 fileID);

    // Walks asked for wait while the token is held, so that a pass asking for
    // many numbers is answered by one walk begun after its last question,
    // not by one begun at its first and another a walk window later. Release
    // it before the index goes.
    std::shared_ptr<void> holdWalks();

    // Calls `done` once, on any thread, when a walk has news: its drive's
    // catalog folders were walked, or the walk ended. At once when no walk runs
    // or waits.
    void whenWalked(std::function<void()> done);

    // How many walks have started, and what the index holds of a drive; for
    // tests and benches.
    int walks() const;
    DriveFileNumbers::Counts counts(quint64 device) const;
    DriveWalk::Counts lastWalkCounts(quint64 device) const;

private:
    void noteLocked(const QString& path, quint64 device, quint64 inode);
    void indexPendingLocked();
    struct Drive;
    struct Asked {
        Clock::time_point first;
        Clock::time_point last;
    };

    std::optional<QString> known(quint64 device, quint64 inode);
    std::shared_ptr<Drive> driveFor(quint64 device, const QString& volumePath);
    std::optional<QString> walked(const Drive& drive, quint64 inode);
    // With the lock held: a walk is wanted; the work to hand on after unlocking.
    void want(const std::shared_ptr<Drive>& drive, std::vector<std::function<void()>>& then);
    void startHeldBack(const std::shared_ptr<Drive>& drive);
    void walk(const std::shared_ptr<Drive>& drive);
    void tellWalked();

    Seams m_seams;
    mutable std::mutex m_lock;
    QHash<QUuid, QStringList> m_roots;
    QHash<quint64, QHash<quint64, QString>> m_byDevice;
    qsizetype m_noted = 0;
    // Noted many at once and not indexed yet, in the order noted.
    std::vector<Seen> m_pending;
    QHash<quint64, std::shared_ptr<Drive>> m_drives;
    std::vector<std::function<void()>> m_waiting;
    int m_walks = 0;
    int m_holds = 0;
    std::atomic<bool> m_stopping { false };
    // Held-back walks started by a timer do nothing once the index is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    // Last: finishes its work before the rest goes.
    std::unique_ptr<SerialQueue> m_queue;
};

} // namespace vt
