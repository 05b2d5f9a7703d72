/*
 * Turns a device number into a text naming its volume, using a cached scan of UUID links and a
 * cached mount table. forDevice tries the links first, then the mounts, for a network source or
 * the UUID the file system itself holds, and falls back to the device number. One mutex guards the
 * caches, which refresh replaces together; it is released while a drive is being read. The sources
 * are injected functions, which shared() connects to the running system.
 */
#include "platform/VolumeID.h"

#include "platform/FileSystemUuid.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace vt {

namespace {

std::optional<dev_t> blockDeviceOf(const QString& link)
{
    struct stat st { };
    // stat follows the link, so st_rdev is the number of the device it points at; a broken link
    // fails here and gives none.
    if (::stat(QFile::encodeName(link).constData(), &st) != 0 || !S_ISBLK(st.st_mode))
        return std::nullopt;
    return st.st_rdev;
}

// Told of every mount and unmount by the kernel, which marks the open
// mount table as changed.
class MountWatch {
public:
    MountWatch()
        : m_fd(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC))
    {
    }

    // True the first time, and whenever the mounts changed since the last call.
    bool changed()
    {
        // Without the open table no change can be noticed, so every call reports one and forDevice
        // refreshes each time.
        if (m_fd < 0)
            return true;
        bool changed = m_first;
        m_first = false;
        pollfd watch { m_fd, POLLPRI, 0 };
        int ready;
        do
            ready = ::poll(&watch, 1, 0);
        while (ready < 0 && errno == EINTR);
        if (ready > 0) {
            // Read to the end, as the kernel asks before it marks the next change.
            char buffer[8192];
            ::lseek(m_fd, 0, SEEK_SET);
            while (::read(m_fd, buffer, sizeof buffer) > 0) { }
            changed = true;
        }
        return changed;
    }

private:
    int m_fd = -1;
    bool m_first = true;
};

} // namespace

VolumeID::VolumeID(Sources sources)
    : m_sources(std::move(sources))
{
    // Empty sources get defaults, except fileSystemUuid: forDevice tests for that one and answers
    // with the device text.
    if (!m_sources.now)
        m_sources.now = [] { return Clock::now(); };
    if (!m_sources.scanUuids)
        m_sources.scanUuids = [] { return DeviceUuids(); };
    if (!m_sources.mountTable)
        m_sources.mountTable = [] { return MountTable(); };
    if (!m_sources.mountsChanged)
        m_sources.mountsChanged = [] { return false; };
}

VolumeID& VolumeID::shared()
{
    static VolumeID instance([] {
        Sources sources;
        sources.scanUuids = [] { return scanUuidFolder(QStringLiteral("/dev/disk/by-uuid")); };
        sources.mountTable = [] { return MountTable::current(); };
        sources.now = [] { return Clock::now(); };
        // Called under the instance's lock only.
        sources.mountsChanged = [watch = std::make_shared<MountWatch>()] { return watch->changed(); };
        sources.fileSystemUuid
            = [](const MountTable::Entry& entry) { return FileSystemUuid::ofMount(entry); };
        return sources;
    }());
    return instance;
}

// The caller holds m_lock. The file systems' own answers are dropped because a device number may
// belong to another card by now.
void VolumeID::refresh()
{
    m_uuids = m_sources.scanUuids();
    m_mounts = m_sources.mountTable();
    m_own.clear();
    m_refreshed = m_sources.now();
    ++m_refreshes;
}

QString VolumeID::forDevice(dev_t device)
{
    std::unique_lock lock(m_lock);
    // Asked on every call, outside the condition below: asking uses up the pending change, which
    // would otherwise cause a second refresh on the next call.
    const bool changed = m_sources.mountsChanged();
    // A device with no UUID, whether unknown or recorded as having none, causes a new scan only
    // after the gap: with 5000 ms, a call 3 s after the last refresh uses the cached tables, one
    // after 5 s rescans.
    if (!m_refreshed || changed
        || (!m_uuids.contains(device) && !m_own.value(device)
            && m_sources.now() - *m_refreshed >= m_sources.refreshGap))
        refresh();
    if (const auto uuid = m_uuids.constFind(device); uuid != m_uuids.cend())
        return *uuid;

    // Bind mounts repeat a device: any of its entries names the same source.
    const QList<MountTable::Entry>& entries = m_mounts.entries();
    const auto entry = std::find_if(entries.cbegin(), entries.cend(),
        [device](const MountTable::Entry& e) { return e.device() == device; });
    if (entry == entries.cend())
        return deviceText(device);
    if (MountTable::isNetworkFileSystem(entry->fsType))
        return networkText(*entry);
    if (const auto own = m_own.constFind(device); own != m_own.cend())
        return own->value_or(deviceText(device));
    if (!m_sources.fileSystemUuid)
        return deviceText(device);
    // A failing drive may keep the read waiting: other devices are answered
    // meanwhile.
    const MountTable::Entry mount = *entry;
    // The entry was copied because another thread's refresh may replace m_mounts while the lock is
    // open; this count shows afterwards whether one did.
    const quint64 refreshes = m_refreshes;
    lock.unlock();
    const std::optional<QString> own = m_sources.fileSystemUuid(mount);
    lock.lock();
    // After a refresh in between, the answer may describe a drive that has gone, so it is returned
    // but not kept. A missing UUID is kept too, which spares the drive further reads until the
    // next refresh.
    if (m_refreshes == refreshes)
        m_own.insert(device, own);
    return own.value_or(deviceText(device));
}

bool VolumeID::isDeviceText(const QString& volumeID)
{
    return volumeID.startsWith(QLatin1String("dev-"));
}

bool VolumeID::names(const QString& recorded, dev_t device)
{
    // The device text is compared first, as it needs neither the lock nor a read of the drive.
    return recorded == deviceText(device) || recorded == forDevice(device);
}

VolumeID::DeviceUuids VolumeID::scanUuidFolder(
    const QString& folder, const std::function<std::optional<dev_t>(const QString&)>& deviceOf)
{
    DeviceUuids uuids;
    const QDir dir(folder);
    // Broken links are listed too (System); sorted, so the first name wins a
    // device listed twice.
    const QStringList names
        = dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString link = dir.filePath(name);
        const std::optional<dev_t> device = deviceOf ? deviceOf(link) : blockDeviceOf(link);
        if (device && !uuids.contains(*device))
            uuids.insert(*device, name);
    }
    return uuids;
}

QString VolumeID::networkText(const MountTable::Entry& entry)
{
    QString source = entry.source;
    while (source.startsWith(QLatin1Char('/')))
        source.remove(0, 1);
    return entry.fsType + QStringLiteral("://") + source;
}

QString VolumeID::deviceText(dev_t device)
{
    return QStringLiteral("dev-%1-%2").arg(major(device)).arg(minor(device));
}

QString VolumeID::volumeRoot(const QString& path)
{
    return volumeRoot(path, MountTable::current());
}

QString VolumeID::volumeRoot(const QString& path, const MountTable& table)
{
    const auto entry = table.mountFor(path);
    return entry ? entry->mountPoint : QString();
}

} // namespace vt
