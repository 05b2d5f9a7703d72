#include "adding/FolderScan.h"

#include "adding/SkipCollector.h"
#include "filestate/FileNumberIndex.h"
#include "filestate/FileStateCheck.h"
#include "filestate/ListedAttributes.h"
#include "library/FoundCounter.h"
#include "metadata/AddPlan.h"
#include "metadata/ContentType.h"
#include "metadata/SystemFiles.h"
#include "platform/FileNameText.h"
#include "platform/FilePackage.h"
#include "platform/FolderWalk.h"
#include "platform/VolumeID.h"

#include <QFile>
#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace vt::FolderScan {

namespace {

// Seconds between 1970 and 2001, the epoch of stored dates.
constexpr qint64 kEpoch2001 = 978307200;

PlistDate dateOf(const statx_timestamp& stamp)
{
    return PlistDate { double(stamp.tv_sec - kEpoch2001) + double(stamp.tv_nsec) / 1e9 };
}

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;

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

// What the walk takes from an entry's own status.
EntryValues valuesFrom(const struct statx& info, VolumeTexts& volumes)
{
    EntryValues values;
    values.regular = S_ISREG(info.stx_mode);
    values.directory = S_ISDIR(info.stx_mode);
    values.link = S_ISLNK(info.stx_mode);
    if (values.regular)
        values.resource.size = qint64(info.stx_size);
    if (info.stx_mask & STATX_BTIME)
        values.resource.created = dateOf(info.stx_btime);
    values.resource.modified = dateOf(info.stx_mtime);
    values.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    values.fileID = quint64(info.stx_ino);
    values.resource.volumeUUID = volumes.of(values.device);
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

} // namespace

std::optional<EntryValues> valuesOf(const QString& path)
{
    const std::optional<struct statx> info = ListedAttributes::statusAt(AT_FDCWD, QFile::encodeName(path));
    if (!info)
        return std::nullopt;
    VolumeTexts volumes;
    return valuesFrom(*info, volumes);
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
    // One folder descriptor at a time, however deep the folders nest.
    FolderWalk folders(root);
    if (folders.rootError() != 0) {
        if (skips)
            skips->noteScanError(root, folders.rootError());
        if (folders.done())
            return;
    }

    VolumeTexts volumes;
    // Each entry's status is read through the walk's listing, which keeps
    // what the new items take from it.
    ListedAttributes listed;
    Batch batch;
    Clock::time_point batchStart = control.now();
    bool cancelled = false;

    auto handOver = [&] {
        batchStart = control.now();
        control.deliver(std::exchange(batch, {}));
        switch (control.tier ? control.tier() : WorkTier::Tier::normal) {
        case WorkTier::Tier::normal:
            break;
        case WorkTier::Tier::reduced:
            control.pause(kReducedPause);
            break;
        case WorkTier::Tier::minimal:
            control.pause(kMinimalPause);
            break;
        }
    };

    for (;;) {
        const FolderWalk::Step step = folders.next();
        if (step == FolderWalk::Step::end)
            break;
        if (control.cancelled()) {
            cancelled = true;
            break;
        }
        if (step == FolderWalk::Step::lost) {
            // Moved or gone while the walk was inside it.
            if (skips)
                skips->noteScanError(folders.folder(), ENOENT);
            continue;
        }
        const QString& folder = folders.folder();
        const QByteArray raw = folders.name();
        const QString name = QFile::decodeName(raw);
        const QString path = FolderWalk::join(folder, name);
        const std::optional<struct statx> status = listed.read(folders.folderFd(), folder, raw);
        std::optional<EntryValues> values;
        if (status)
            values = valuesFrom(*status, volumes);
        const bool system = SystemFiles::isSystem(name);
        // The text of a name that is not UTF-8 names another file or none.
        const bool text = FileNameText::isText(raw);

        if (values && values->directory) {
            // Packages count as one file and are never looked into.
            if (system || FilePackage::isPackageName(name))
                continue;
            if (!text) {
                if (skips)
                    skips->note(path, MediaFormats::Decision::cannotBeAdded, false);
                continue;
            }
            // Nothing inside could be opened by its path.
            if (!FolderWalk::fits(path))
                continue;
            if (const int error = folders.enter(); error != 0 && skips)
                skips->noteScanError(path, error);
            continue;
        }
        // Links, and anything that is neither a file nor a folder (pipes,
        // devices: opening them could wait for ever), are passed over.
        if (values && !values->regular)
            continue;
        if (system || !FolderWalk::fits(path))
            continue;
        if (!text) {
            if (skips && values)
                skips->note(path, MediaFormats::Decision::cannotBeAdded, false);
            continue;
        }

        if (allowed.contains(keyOf(path))) {
            if (found)
                found->add(1);
            // A file that moves later is found again by its number.
            if (values)
                FileNumberIndex::shared().note(path, quint64(values->device), values->fileID);
            batch.append(NewItems::enteringLight(
                path, values ? std::optional(values->resource) : std::nullopt, listed.entry(folder, raw)));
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
        const int fd = ::open(QFile::encodeName(root).constData(), kFolderFlags);
        if (fd < 0)
            skips->noteScanError(root, ENXIO);
        else
            ::close(fd);
    }
}

} // namespace vt::FolderScan
