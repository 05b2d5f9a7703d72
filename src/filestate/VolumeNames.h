#pragma once

#include "platform/MountTable.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

namespace vt {

// The display names of drives, learned in the background so that the main
// thread never waits for a slow drive: until a drive's name is known its mount
// folder's name stands in. Lock-guarded; any thread.
class VolumeNames {
public:
    struct Seams {
        // The name of the drive mounted at the root; none when it cannot be read.
        std::function<std::optional<QString>(const QString& root)> read;
        std::function<bool(const QString& root)> reachable;
        std::function<void(std::function<void()>)> background;
        std::function<QString()> startupDiskName;
    };

    static VolumeNames& shared();
    explicit VolumeNames(Seams seams = {});

    // Never waits for the drive.
    QString name(const QString& path);
    // As name(), for texts that name the drive: the start-up disk without a
    // label is "this computer’s disk", never empty text.
    QString nameInText(const QString& path);
    // Grows by one with each name learned; part of the key of shown values.
    int generation() const;

    // The label of the start-up disk's file system; empty when it has none.
    static QString startupDiskName();
    // The start-up disk's name in a text: its label, else "this computer’s disk".
    static QString orFallback(const QString& startupName);

    // The drive's own name: its file system's label, else its mount folder's
    // name; none when nothing is mounted there. Reads the mount table and
    // /dev/disk/by-label only, never the drive.
    static std::optional<QString> read(const QString& root);
    static std::optional<QString> read(const QString& root, const MountTable& mounts,
        const std::function<std::optional<QString>(dev_t device)>& labelOf);

    // A by-label link name as text: udev writes unsafe bytes as "\xHH".
    static QString labelText(const QString& linkName);

private:
    Seams m_seams;
    mutable std::mutex m_lock;
    QHash<QString, QString> m_names;
    QSet<QString> m_asked;
    int m_generation = 0;
};

} // namespace vt
