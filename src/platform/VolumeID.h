#pragma once

#include "platform/MountTable.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/types.h>

namespace vt {

// The text naming a volume, stable across reboots and remounts where the
// system allows: the file system's UUID from /dev/disk/by-uuid, else read from
// its superblock; for a network file system its type and source
// ("cifs://server/share"); else the device number ("dev-8-1"), which another
// drive in the same reader gets too, and which may change when the drive
// comes back. The answers are asked again whenever a drive is mounted or
// unmounted: a reader's device number goes from one card to the next.
class VolumeID {
public:
    using DeviceUuids = QHash<dev_t, QString>;
    using Clock = std::chrono::steady_clock;

    // Where the answers come from; replaceable in tests.
    struct Sources {
        std::function<DeviceUuids()> scanUuids;
        std::function<MountTable()> mountTable;
        std::function<Clock::time_point()> now;
        // A device not found is looked up again at most this often, so files on
        // volumes without a UUID do not rescan on every call.
        std::chrono::milliseconds refreshGap { 5000 };
        // Whether a drive was mounted or unmounted since the last call.
        std::function<bool()> mountsChanged;
        // The UUID the file system of a mount keeps itself, for a device the
        // link folder does not name. Touches the drive.
        std::function<std::optional<QString>(const MountTable::Entry& entry)> fileSystemUuid;
    };

    explicit VolumeID(Sources sources);

    // The one over /dev/disk/by-uuid and /proc/self/mountinfo.
    static VolumeID& shared();

    QString forDevice(dev_t device);

    // The links in a by-uuid folder: link name (the UUID) by the device number
    // of the block device it points at. `deviceOf` gives that number for a
    // link's path; by default stat() of a block device.
    static DeviceUuids scanUuidFolder(
        const QString& folder, const std::function<std::optional<dev_t>(const QString& link)>& deviceOf = {});

    static QString networkText(const MountTable::Entry& entry);
    static QString deviceText(dev_t device);
    // Whether a volume text is a device number's, which names whatever drive
    // is on that device now.
    static bool isDeviceText(const QString& volumeID);
    // Whether a recorded volume text names the drive on this device: its text
    // now, or the device number's that an identity got when no UUID could be
    // read. A device number names no drive for sure: the caller confirms the
    // file by its identity.
    bool names(const QString& recorded, dev_t device);

    // The mount point of the volume holding `path`; empty when none is known.
    static QString volumeRoot(const QString& path);
    static QString volumeRoot(const QString& path, const MountTable& table);

private:
    void refresh();

    Sources m_sources;
    std::mutex m_lock;
    DeviceUuids m_uuids;
    // What each mounted device's file system said of itself, none included.
    QHash<dev_t, std::optional<QString>> m_own;
    MountTable m_mounts;
    std::optional<Clock::time_point> m_refreshed;
    quint64 m_refreshes = 0;
};

} // namespace vt
