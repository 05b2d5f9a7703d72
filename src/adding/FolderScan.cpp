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

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;

// The names in one folder, in the order the file system lists them; hidden
// names are never taken. None with the errno when the folder cannot be read.
struct Listing {
    std::vector<QByteArray> names;
    int error = 0;
};

// Lists the folder open as `folder`; the descriptor stays the caller's.
Listing list(int folder)
{
    Listing listing;
    const int own = ::openat(folder, ".", kFolderFlags);
    DIR* dir = own < 0 ? nullptr : ::fdopendir(own);
    if (!dir) {
        listing.error = errno ? errno : EIO;
        if (own >= 0)
            ::close(own);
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
        listing.names.emplace_back(entry->d_name);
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

// A folder being walked. Only the innermost one holds its descriptor, so that
// deep nesting never runs out of descriptors; the others are opened again
// when the walk comes back to them.
struct Frame {
    QString folder;
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<QByteArray> names;
    size_t next = 0;
};

Frame frameOf(const QString& folder, int fd, std::vector<QByteArray> names)
{
    Frame frame { folder, fd, 0, 0, std::move(names), 0 };
    struct stat info { };
    if (::fstat(fd, &info) == 0) {
        frame.device = info.st_dev;
        frame.inode = info.st_ino;
    }
    return frame;
}

// The frame's folder opened again: from inside the child just left when given,
// else by its path; -1 unless it is still the same folder.
int reopened(const Frame& frame, int child)
{
    const auto same = [&frame](int fd) {
        struct stat info { };
        return fd >= 0 && ::fstat(fd, &info) == 0 && info.st_dev == frame.device
            && info.st_ino == frame.inode;
    };
    int fd = child >= 0 ? ::openat(child, "..", kFolderFlags) : -1;
    if (!same(fd)) {
        if (fd >= 0)
            ::close(fd);
        fd = ::open(QFile::encodeName(frame.folder).constData(), kFolderFlags);
    }
    if (same(fd))
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Whether anything can open the path by its text: a longer one is passed over.
bool fits(const QString& path)
{
    return QFile::encodeName(path).size() < PATH_MAX;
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
    const int rootFd = ::open(QFile::encodeName(root).constData(), kFolderFlags);
    Listing first = rootFd < 0 ? Listing { {}, errno } : list(rootFd);
    if (first.names.empty() && first.error != 0) {
        if (rootFd >= 0)
            ::close(rootFd);
        if (skips)
            skips->noteScanError(root, first.error);
        return;
    }
    if (first.error != 0 && skips)
        skips->noteScanError(root, first.error);

    VolumeTexts volumes;
    // Each entry's status is read through the walk's listing, which keeps
    // what the new items take from it.
    ListedAttributes listed;
    std::vector<Frame> stack;
    stack.push_back(frameOf(root, rootFd, std::move(first.names)));
    struct Closer {
        std::vector<Frame>& stack;
        ~Closer()
        {
            for (const Frame& frame : stack)
                if (frame.fd >= 0)
                    ::close(frame.fd);
        }
    } closer { stack };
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

    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.names.size()) {
            const int done = std::exchange(frame.fd, -1);
            stack.pop_back();
            Frame* parent = stack.empty() ? nullptr : &stack.back();
            if (parent && parent->next < parent->names.size())
                parent->fd = reopened(*parent, done);
            if (done >= 0)
                ::close(done);
            continue;
        }
        if (control.cancelled()) {
            cancelled = true;
            break;
        }
        if (frame.fd < 0) {
            // Moved or gone while the walk was inside it.
            frame.fd = reopened(frame, -1);
            if (frame.fd < 0) {
                if (skips)
                    skips->noteScanError(frame.folder, ENOENT);
                frame.next = frame.names.size();
                continue;
            }
        }
        const QByteArray raw = frame.names[frame.next++];
        const QString name = QFile::decodeName(raw);
        const QString path = childPath(frame.folder, name);
        const std::optional<struct statx> status = listed.read(frame.fd, frame.folder, raw);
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
            if (!fits(path))
                continue;
            const int inner = ::openat(frame.fd, raw.constData(), kFolderFlags | O_NOFOLLOW);
            Listing inside = inner < 0 ? Listing { {}, errno } : list(inner);
            if (inside.error != 0 && skips)
                skips->noteScanError(path, inside.error);
            if (inside.names.empty()) {
                if (inner >= 0)
                    ::close(inner);
                continue;
            }
            ::close(std::exchange(frame.fd, -1));
            stack.push_back(frameOf(path, inner, std::move(inside.names)));
            continue;
        }
        // Links, and anything that is neither a file nor a folder (pipes,
        // devices: opening them could wait for ever), are passed over.
        if (values && !values->regular)
            continue;
        if (system || !fits(path))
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
            batch.append(NewItems::enteringLight(path,
                values ? std::optional(values->resource) : std::nullopt, listed.entry(frame.folder, raw)));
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
