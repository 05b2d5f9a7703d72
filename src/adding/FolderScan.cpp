#include "adding/FolderScan.h"

#include "adding/FoundCounter.h"
#include "adding/SkipCollector.h"
#include "adding/SystemFiles.h"
#include "filestate/FileStateCheck.h"
#include "metadata/AddPlan.h"
#include "metadata/ContentType.h"
#include "platform/FilePackage.h"
#include "platform/VolumeID.h"

#include <QFile>
#include <QHash>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace vt::FolderScan {

namespace {

// Seconds between 1970 and 2001, the epoch of stored dates.
constexpr qint64 kEpoch2001 = 978307200;

PlistDate dateOf(const statx_timestamp& stamp)
{
    return PlistDate { double(stamp.tv_sec - kEpoch2001) + double(stamp.tv_nsec) / 1e9 };
}

// The names in one folder, in the order the file system lists them; hidden
// names are never taken. None with the errno when the folder cannot be read.
struct Listing {
    std::vector<QString> names;
    int error = 0;
};

Listing list(const QString& folder)
{
    Listing listing;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        listing.error = errno ? errno : EIO;
        return listing;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            // A folder that breaks off keeps what it listed; the error is noted.
            listing.error = errno;
            break;
        }
        if (entry->d_name[0] == '.')
            continue;
        listing.names.push_back(QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
    return listing;
}

QString childPath(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The volume text of each device met, looked up once per walk.
class VolumeTexts {
public:
    QString of(dev_t device)
    {
        auto it = m_texts.constFind(device);
        if (it == m_texts.constEnd())
            it = m_texts.insert(device, VolumeID::shared().forDevice(device));
        return *it;
    }

private:
    QHash<dev_t, QString> m_texts;
};

std::optional<EntryValues> valuesOf(const QString& path, VolumeTexts& volumes)
{
    struct statx info { };
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
            STATX_BASIC_STATS | STATX_BTIME, &info)
        != 0)
        return std::nullopt;
    EntryValues values;
    values.regular = S_ISREG(info.stx_mode);
    values.directory = S_ISDIR(info.stx_mode);
    values.link = S_ISLNK(info.stx_mode);
    if (values.regular)
        values.resource.size = qint64(info.stx_size);
    const bool hasBirth = info.stx_mask & STATX_BTIME;
    if (hasBirth)
        values.resource.created = dateOf(info.stx_btime);
    values.resource.modified = dateOf(info.stx_mtime);
    const dev_t device = makedev(info.stx_dev_major, info.stx_dev_minor);
    values.resource.volumeUUID = volumes.of(device);
    values.listed = NewItems::ListedEntry { quint64(info.stx_ino), device,
        hasBirth ? qint64(info.stx_btime.tv_nsec) : 0, qint64(info.stx_mtime.tv_nsec) };
    return values;
}

// What adding knows the file as: its lower-case extension, or for a file
// without one the content type found for it earlier, or nothing.
QString keyOf(const QString& path)
{
    const QString extension = MediaFormats::pathExtension(path);
    if (!extension.isEmpty())
        return extension.toLower();
    return ContentType::known(path).value_or(QString());
}

struct Frame {
    QString folder;
    std::vector<QString> names;
    size_t next = 0;
};

} // namespace

std::optional<EntryValues> valuesOf(const QString& path)
{
    VolumeTexts volumes;
    return valuesOf(path, volumes);
}

void walk(const QString& root, const MediaFormats::Extensions& allowed, SkipCollector* skips,
    FoundCounter* found, const Control& control)
{
    const QString drive = FileStateCheck::volumesRoot(root).value_or(QStringLiteral("/"));
    if (control.listingStarted)
        control.listingStarted(drive);
    struct Ended {
        const Control& control;
        const QString& drive;
        ~Ended()
        {
            if (control.listingEnded)
                control.listingEnded(drive);
        }
    } ended { control, drive };

    if (SystemFiles::isSystem(MediaFormats::lastPathComponent(root)))
        return;
    Listing first = list(root);
    if (first.names.empty() && first.error != 0) {
        if (skips)
            skips->noteScanError(root, first.error);
        return;
    }
    if (first.error != 0 && skips)
        skips->noteScanError(root, first.error);

    VolumeTexts volumes;
    std::vector<Frame> stack;
    stack.push_back({ root, std::move(first.names), 0 });
    Batch batch;
    Clock::time_point batchStart = control.now();
    bool cancelled = false;

    auto handOver = [&] {
        batchStart = control.now();
        control.deliver(std::exchange(batch, {}));
        switch (control.tier ? control.tier() : ThermalThrottle::Tier::normal) {
        case ThermalThrottle::Tier::normal:
            break;
        case ThermalThrottle::Tier::reduced:
            control.pause(kReducedPause);
            break;
        case ThermalThrottle::Tier::minimal:
            control.pause(kMinimalPause);
            break;
        }
    };

    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.names.size()) {
            stack.pop_back();
            continue;
        }
        if (control.cancelled()) {
            cancelled = true;
            break;
        }
        const QString name = frame.names[frame.next++];
        const QString path = childPath(frame.folder, name);
        const std::optional<EntryValues> values = valuesOf(path, volumes);
        const bool system = SystemFiles::isSystem(name);

        if (values && values->directory) {
            // Packages count as one file and are never looked into.
            if (system || FilePackage::isPackageName(name))
                continue;
            Listing inside = list(path);
            if (inside.error != 0 && skips)
                skips->noteScanError(path, inside.error);
            if (!inside.names.empty())
                stack.push_back({ path, std::move(inside.names), 0 });
            continue;
        }
        // Links, and anything that is neither a file nor a folder (pipes,
        // devices: opening them could wait for ever), are passed over.
        if (values && !values->regular)
            continue;
        if (system)
            continue;

        if (allowed.contains(keyOf(path))) {
            if (found)
                found->add(1);
            batch.append(
                NewItems::enteringLight(path, values ? std::optional(values->resource) : std::nullopt,
                    values ? std::optional(values->listed) : std::nullopt));
            if (batch.size() >= kBatchSize || control.now() - batchStart >= kBatchTime)
                handOver();
            continue;
        }
        if (skips && values) {
            const MediaFormats::Decision decision = MediaFormats::group(path)
                ? MediaFormats::Decision::leftOut
                : MediaFormats::Decision::cannotBeAdded;
            skips->note(path, decision, false);
        }
    }

    if (!batch.isEmpty())
        control.deliver(std::exchange(batch, {}));
    if (!cancelled && skips) {
        // The drive went away during the walk when its root no longer opens.
        const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            skips->noteScanError(root, ENXIO);
        else
            ::close(fd);
    }
}

} // namespace vt::FolderScan
