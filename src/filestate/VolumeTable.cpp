/*
 * Turns the mount table into a list with one volume per canonical path. current() binds the live
 * sources for UUID, name and reachability, and from() does the rest: it skips system mounts, fills
 * in each volume, lets a later mount replace an earlier one on the same path and adds a volume for
 * each gvfs share that holds items. The queries then only scan that list.
 */
#include "filestate/VolumeTable.h"

#include "filestate/DriveRoots.h"
#include "filestate/DriveStatus.h"
#include "filestate/FileStateCheck.h"
#include "filestate/GvfsShares.h"
#include "filestate/VolumeNames.h"
#include "platform/PathText.h"
#include "platform/VolumeID.h"

namespace vt {

VolumeTable VolumeTable::current(const QSet<QString>& itemRoots)
{
    const MountTable mounts = MountTable::current();
    return from(mounts,
        {
            [](const MountTable::Entry& entry) -> std::optional<QString> {
                return VolumeID::shared().forDevice(entry.device());
            },
            [](const MountTable::Entry& entry) -> std::optional<QString> {
                if (PathText::canonical(entry.mountPoint) == QLatin1String("/"))
                    return VolumeNames::startupDiskName();
                return VolumeNames::read(entry.mountPoint);
            },
            [](const QString& path) { return DriveStatus::shared().isReachable(path); },
        },
        itemRoots);
}

VolumeTable VolumeTable::from(
    const MountTable& mounts, const Sources& sources, const QSet<QString>& itemRoots)
{
    VolumeTable table;
    for (const MountTable::Entry& entry : mounts.entries()) {
        const QString path = PathText::canonical(entry.mountPoint);
        const bool network = FileStateCheck::isNetworkFileSystem(entry.fsType);
        // Kernel and system mounts (/proc, /run, /sys …) hold no catalogued files;
        // a disk mounted elsewhere (/home, /srv) does.
        const bool disk = entry.source.startsWith(QLatin1String("/dev/"));
        // One reason is enough to keep a mount: it is "/", it is itself a root in the mount
        // folders, its type is a network one, or its source is a device. "/home" mounted from
        // "/dev/sda2" stays by the last.
        if (path != QLatin1String("/") && DriveRoots::mountFolderRoot(path) != path && !network && !disk)
            continue;
        Volume volume;
        volume.uuid = sources.uuid ? sources.uuid(entry) : std::nullopt;
        volume.path = path;
        const std::optional<QString> name = sources.name ? sources.name(entry) : std::nullopt;
        // An empty name counts as none, and the last part of the path stands in: "/mnt/Photos"
        // gives "Photos", while "/" has no last part and leaves the name empty.
        volume.name = name && !name->isEmpty() ? *name : path.section(QLatin1Char('/'), -1);
        volume.fsType = entry.fsType;
        // The whole && chain is the condition, so without a reachable source the volume counts as
        // reachable.
        volume.reachable
            = network && sources.reachable && itemRoots.contains(path) ? sources.reachable(path) : true;
        volume.device = VolumeID::deviceText(entry.device());
        // A later mount on the same point is mounted over the earlier one.
        table.volumes.removeIf([&path](const Volume& v) { return v.path == path; });
        table.volumes.append(volume);
        // Each share on the gvfs mount that holds items is a drive of its own,
        // mounted while its folder is there.
        if (GvfsShares::isSharesType(entry.fsType))
            for (const QString& root : itemRoots) {
                if (GvfsShares::shareFolder(root, path) != root)
                    continue;
                // The share keeps the mount's type and device text, so the shares of one mount
                // have the same device text. The UUID is dropped, as it would be the same for each
                // of them.
                Volume share = volume;
                share.uuid.reset();
                share.path = root;
                share.name = GvfsShares::driveName(root);
                // No test against itemRoots is needed here, since root comes from that set.
                share.reachable = sources.reachable ? sources.reachable(root) : true;
                table.volumes.removeIf([&root](const Volume& v) { return v.path == root; });
                table.volumes.append(std::move(share));
            }
    }
    return table;
}

// The UUIDs of the whole list are tried before any device text. The result points into volumes, so
// it holds only as long as the table lives and its list is left alone.
const VolumeTable::Volume* VolumeTable::mount(const QString& uuid) const
{
    // A volume without a UUID never matches here, as an empty optional differs from every text.
    for (const Volume& volume : volumes)
        if (volume.uuid == uuid)
            return &volume;
    if (VolumeID::isDeviceText(uuid))
        for (const Volume& volume : volumes)
            if (volume.device == uuid)
                return &volume;
    return nullptr;
}

// Paths are compared as plain text, so the caller must pass the canonical form that from() stores.
bool VolumeTable::isMountPoint(const QString& path) const
{
    return std::any_of(volumes.cbegin(), volumes.cend(), [&path](const Volume& v) { return v.path == path; });
}

// False both for a path where nothing is mounted and for a share that did not answer;
// isMountPoint() tells the two apart.
bool VolumeTable::isConnected(const QString& path) const
{
    return std::any_of(
        volumes.cbegin(), volumes.cend(), [&path](const Volume& v) { return v.path == path && v.reachable; });
}

} // namespace vt
