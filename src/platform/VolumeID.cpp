#include "platform/VolumeID.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace vt {

namespace {

std::optional<dev_t> blockDeviceOf(const QString& link)
{
    struct stat st { };
    if (::stat(QFile::encodeName(link).constData(), &st) != 0 || !S_ISBLK(st.st_mode))
        return std::nullopt;
    return st.st_rdev;
}

} // namespace

VolumeID::VolumeID(Sources sources)
    : m_sources(std::move(sources))
{
    if (!m_sources.now)
        m_sources.now = [] { return Clock::now(); };
    if (!m_sources.scanUuids)
        m_sources.scanUuids = [] { return DeviceUuids(); };
    if (!m_sources.mountTable)
        m_sources.mountTable = [] { return MountTable(); };
}

VolumeID& VolumeID::shared()
{
    static VolumeID instance(Sources {
        [] { return scanUuidFolder(QStringLiteral("/dev/disk/by-uuid")); },
        [] { return MountTable::current(); },
        [] { return Clock::now(); },
    });
    return instance;
}

void VolumeID::refresh()
{
    m_uuids = m_sources.scanUuids();
    m_mounts = m_sources.mountTable();
    m_refreshed = m_sources.now();
}

QString VolumeID::forDevice(dev_t device)
{
    std::lock_guard lock(m_lock);
    if (!m_refreshed || (!m_uuids.contains(device) && m_sources.now() - *m_refreshed >= m_sources.refreshGap))
        refresh();
    if (const auto uuid = m_uuids.constFind(device); uuid != m_uuids.cend())
        return *uuid;

    // Bind mounts repeat a device: any of its entries names the same source.
    const QList<MountTable::Entry>& entries = m_mounts.entries();
    const auto entry = std::find_if(entries.cbegin(), entries.cend(),
        [device](const MountTable::Entry& e) { return e.device() == device; });
    if (entry != entries.cend() && MountTable::isNetworkFileSystem(entry->fsType))
        return networkText(*entry);
    return deviceText(device);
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
