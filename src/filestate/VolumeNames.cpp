#include "filestate/VolumeNames.h"

#include "filestate/DriveStatus.h"
#include "filestate/FileStateCheck.h"
#include "filestate/FileStateWords.h"
#include "filestate/GvfsShares.h"
#include "platform/PathText.h"
#include "platform/VolumeID.h"
#include "platform/WorkPool.h"

#include <QStorageInfo>

namespace vt {

VolumeNames& VolumeNames::shared()
{
    static VolumeNames names;
    return names;
}

// Each seam left empty gets its live source, so a caller can replace just one and the other
// methods can call all four without a null check.
VolumeNames::VolumeNames(Seams seams)
    : m_seams(std::move(seams))
{
    if (!m_seams.read)
        m_seams.read = [](const QString& root) { return VolumeNames::read(root); };
    if (!m_seams.reachable)
        m_seams.reachable = [](const QString& root) { return DriveStatus::shared().isReachable(root); };
    if (!m_seams.background)
        m_seams.background
            = [](std::function<void()> work) { WorkPool::start(std::move(work)); };
    if (!m_seams.startupDiskName)
        m_seams.startupDiskName = &VolumeNames::startupDiskName;
}

QString VolumeNames::startupDiskName()
{
    // Read once per process: a label changed later shows only after a restart.
    static const QString name = QStorageInfo::root().name();
    return name;
}

QString VolumeNames::name(const QString& path)
{
    const std::optional<QString> root = FileStateCheck::volumesRoot(path);
    if (!root)
        return m_seams.startupDiskName();
    bool start = false;
    {
        const std::lock_guard lock(m_lock);
        const auto found = m_names.constFind(*root);
        if (found != m_names.constEnd())
            return *found;
        // Lock order: this cache, then the drive cache.
        if (m_seams.reachable(*root)) {
            // m_asked holds the roots whose read is under way or done, so calls that come before
            // the name is known queue no second read. An unreachable root is not entered and gets
            // its chance on a later call.
            start = !m_asked.contains(*root);
            m_asked.insert(*root);
        }
    }
    // Queued after the lock is let go: a background seam that runs the work at once would
    // otherwise lock m_lock twice on one thread. The work uses this object, which must outlive it.
    if (start) {
        const QString key = *root;
        m_seams.background([this, key] {
            // The slow part runs unlocked, so name() can go on answering; only storing the result
            // takes the lock.
            const std::optional<QString> read = m_seams.read(key);
            const std::lock_guard lock(m_lock);
            if (read && !read->isEmpty()) {
                m_names.insert(key, *read);
                ++m_generation;
            } else {
                m_asked.remove(key);
            }
        });
    }
    return GvfsShares::driveName(*root);
}

QString VolumeNames::nameInText(const QString& path)
{
    // Only the start-up disk's name can be empty: a drive's is at least its folder's.
    return orFallback(name(path));
}

QString VolumeNames::orFallback(const QString& startupName)
{
    return startupName.isEmpty() ? FileStateWords::thisComputersDisk() : startupName;
}

int VolumeNames::generation() const
{
    const std::lock_guard lock(m_lock);
    return m_generation;
}

QString VolumeNames::labelText(const QString& linkName)
{
    // Bytes are gathered first and decoded together, since one character may be written as several
    // escapes: "\xc3\xa9" becomes a single é.
    QByteArray bytes;
    const QByteArray raw = linkName.toUtf8();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // In "My\x20Disk" the backslash is at 2 and the digits "20" at 4 and 5 give 32, a space;
        // adding 3 and the loop's own step move on to 6. An escape that is cut short or not
        // hexadecimal is kept as it stands.
        if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x') {
            bool ok = false;
            const int value = raw.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                bytes += char(value);
                i += 3;
                continue;
            }
        }
        bytes += raw[i];
    }
    return QString::fromUtf8(bytes);
}

std::optional<QString> VolumeNames::read(const QString& root, const MountTable& mounts,
    const std::function<std::optional<QString>(dev_t)>& labelOf)
{
    const QString wanted = PathText::canonical(root);
    std::optional<MountTable::Entry> mounted;
    // No break on a match: the last entry wins, as a later mount on the same point covers the
    // earlier one.
    for (const MountTable::Entry& entry : mounts.entries())
        if (PathText::canonical(entry.mountPoint) == wanted)
            mounted = entry;
    if (!mounted) {
        // A share's folder on the gvfs mount, named as the desktop names it.
        const QString parent = wanted.left(wanted.lastIndexOf(u'/'));
        for (const MountTable::Entry& entry : mounts.entries())
            if (GvfsShares::isSharesType(entry.fsType) && PathText::canonical(entry.mountPoint) == parent)
                return GvfsShares::driveName(wanted);
        return std::nullopt;
    }
    if (labelOf && !MountTable::isNetworkFileSystem(mounted->fsType))
        if (const std::optional<QString> label = labelOf(mounted->device()); label && !label->isEmpty())
            return label;
    // "/mnt/Photos" gives "Photos". The root "/" gives an empty text, which name() treats like a
    // failed read.
    return wanted.section(QLatin1Char('/'), -1);
}

std::optional<QString> VolumeNames::read(const QString& root)
{
    // The label folder is scanned only when the lookup is called, which is for a mounted drive
    // that is not a network one.
    return read(root, MountTable::current(), [](dev_t device) -> std::optional<QString> {
        const VolumeID::DeviceUuids labels = VolumeID::scanUuidFolder(QStringLiteral("/dev/disk/by-label"));
        const auto found = labels.constFind(device);
        if (found == labels.constEnd())
            return std::nullopt;
        return labelText(*found);
    });
}

} // namespace vt
