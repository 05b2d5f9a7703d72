#pragma once

#include "platform/MountTable.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace vt {

// A snapshot of the mounted drives: the start-up disk, the drives in the mount
// folders and network shares wherever they are mounted. Taken once per check
// pass; it never changes after.
struct VolumeTable {
    struct Volume {
        std::optional<QString> uuid;
        QString path; // canonical mount path
        QString name;
        QString fsType;
        // For a network share that holds items, whether its drive answered
        // when the table was taken; true for every other drive, which is never
        // asked: a hung mount the catalog has nothing on is never touched.
        bool reachable = true;
        // Its device number's volume text, which identities recorded where no
        // UUID could be read carry.
        QString device = {};
    };

    // What the snapshot asks about each mount, replaceable in tests.
    struct Sources {
        std::function<std::optional<QString>(const MountTable::Entry& entry)> uuid;
        std::function<std::optional<QString>(const MountTable::Entry& entry)> name;
        std::function<bool(const QString& mountPath)> reachable;
    };

    QList<Volume> volumes;

    // `itemRoots`: the canonical drive roots that hold the items looked at.
    static VolumeTable current(const QSet<QString>& itemRoots = {});
    static VolumeTable from(
        const MountTable& mounts, const Sources& sources, const QSet<QString>& itemRoots = {});

    // The volume of that UUID text; for a device number's text, the volume on
    // that device now, whatever its UUID.
    const Volume* mount(const QString& uuid) const;
    bool isMountPoint(const QString& path) const;
    bool isConnected(const QString& path) const;
};

} // namespace vt
