#pragma once

#include "platform/MountTable.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace vt {

// The drive root that holds a path. A drive is a mount of a block device or of
// a network file system, wherever it is mounted; the root file system, and
// what is mounted from its own device (subvolumes, bind mounts), is the
// start-up disk; kernel and memory file systems (proc, sysfs, tmpfs, cgroup,
// overlay …) are no drives. The usual mount folders give a root by their
// layout alone, mounted or not: /media/<user>/<drive>,
// /run/media/<user>/<drive> and /mnt/<drive>. A drive once seen mounted
// elsewhere keeps its root after it went away, so that its files are on a
// drive that is not connected rather than on the start-up disk. Below the gvfs
// mount each share's folder is a drive root of its own (see GvfsShares).
//
// The mount table is indexed once per change of the mounts, so asking for
// every item of a catalog costs a few hash lookups each. Lock-guarded; any
// thread; never touches a drive.
class DriveRoots {
public:
    struct Seams {
        // The mounts now; by default the kernel's, read again only after a change.
        std::function<MountTable()> mounts;
    };

    static DriveRoots& shared();
    explicit DriveRoots(Seams seams = {});

    // The drive root holding the path; none on the start-up disk or off any drive.
    std::optional<QString> root(const QString& path);
    // The answer root() gives every entry directly inside a folder, when one
    // answer holds for them all, so that a walk asks once per folder; none
    // when an entry may have its own: a mount point or a drive seen inside the
    // folder, or a mount folder above the depth of its drives (/mnt, /media/<user>).
    struct Shared {
        std::optional<QString> root;
    };
    std::optional<Shared> rootOfEntries(const QString& folder);
    // How many times the mounts were indexed.
    quint64 indexings() const;
    // How many times root() took the lock: once per thread and change of the
    // mounts, since each thread keeps the index it last read.
    quint64 lockedLookups() const { return m_lockedLookups.load(); }
    // How many times root() searched the index for a path's folder: once per
    // folder on each thread while the mounts stay the same.
    quint64 foldersSearched() const { return m_foldersSearched.load(); }

    // The root in this table alone, without drives seen before.
    static std::optional<QString> rootIn(const QString& path, const MountTable& table);
    // The root the mount folders' layout gives a canonical path.
    static std::optional<QString> mountFolderRoot(const QString& canonicalPath);
    // Whether the mount is a drive of its own beside the start-up disk, whose
    // mount is given (none when the table has no root file system).
    static bool isDrive(const MountTable::Entry& entry, const std::optional<MountTable::Entry>& startup);

private:
    // What is mounted at a point: no drive, a drive, or the gvfs mount whose
    // folders are the drives.
    enum class Kind { none, drive, shares };
    // Canonical mount point → what is mounted there; the last mount on a point
    // is the one in use.
    using Index = QHash<QString, Kind>;

    static Index indexOf(const MountTable& table);
    // What root() searches, as of one indexing; shared with the threads' copies.
    struct Indexed {
        Index index;
        QSet<QString> seen;
    };

    // The index up to date with the mounts; the lock held by the caller.
    void reindexLocked(const MountTable& table);
    static std::optional<QString> find(
        const QString& canonical, const Index& index, const QSet<QString>& gone);

    Seams m_seams;
    mutable std::mutex m_lock;
    std::optional<quint64> m_generation;
    Index m_index;
    QSet<QString> m_seen; // every drive mount point indexed so far
    quint64 m_indexings = 0;
    // The index and drives seen as of the last indexing, for the threads' copies.
    std::shared_ptr<const Indexed> m_indexed;
    // Tells this object's copies in each thread from those of others.
    const quint64 m_serial;
    std::atomic<quint64> m_lockedLookups { 0 };
    std::atomic<quint64> m_foldersSearched { 0 };
};

} // namespace vt
