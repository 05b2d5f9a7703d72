#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <sys/types.h>

namespace vt {

// A snapshot of the mounts the process sees, read from /proc/self/mountinfo
// without touching any drive. Pure functions take a snapshot so tests can hand
// in their own.
class MountTable {
public:
    struct Entry {
        int mountID = 0;
        int parentID = 0;
        unsigned deviceMajor = 0;
        unsigned deviceMinor = 0;
        QString root; // the folder of the file system mounted here; not "/" for bind mounts
        QString mountPoint;
        QString options; // per-mount options
        bool readOnly = false; // "ro" in the mount's or the file system's options
        QString fsType;
        QString source;
        QString superOptions;

        dev_t device() const;
    };

    MountTable() = default;

    // The process's mounts now; empty when /proc cannot be read. Each thread
    // reads the table once and again only after the kernel reports a change of
    // the mounts; readings of the same mounts share one generation.
    static MountTable current();
    // How many times current() has read the table from the kernel, on any thread.
    static quint64 readsSoFar();
    // Lines in the mountinfo format; lines that do not parse are skipped.
    static MountTable fromText(const QByteArray& text);

    const QList<Entry>& entries() const { return m_entries; }
    // Tells snapshots apart: copies of one reading, and readings of the same
    // mounts by current(), share the number; every other reading or parse gets
    // a larger one; 0 for an empty table never read.
    quint64 generation() const { return m_generation; }

    // The mount holding `path`: the longest mount point containing it, whole
    // components compared on canonical path text. Of entries on the same mount
    // point the last one listed wins, as it is mounted over the others.
    std::optional<Entry> mountFor(const QString& path) const;

    // File systems reached over the network (slow, may hang or vanish).
    static bool isNetworkFileSystem(const QString& fsType);
    static const QSet<QString>& networkFileSystems();

private:
    QList<Entry> m_entries;
    QList<QString> m_canonicalPoints; // of each entry, made once
    quint64 m_generation = 0;
};

} // namespace vt
