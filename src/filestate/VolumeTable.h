#pragma once

#include "platform/MountTable.h"

#include <QList>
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
        // For a network share, whether its drive answered when the table was
        // taken; true for every other drive.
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

    static VolumeTable current();
    static VolumeTable from(const MountTable& mounts, const Sources& sources);

    // The volume of that UUID text; for a device number's text, the volume on
    // that device now, whatever its UUID.
    const Volume* mount(const QString& uuid) const;
    bool isMountPoint(const QString& path) const;
    bool isConnected(const QString& path) const;
};

} // namespace vt
