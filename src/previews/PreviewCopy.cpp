/*
 * Copies a photo from a network drive into a fresh private folder, so that later reads hit the
 * local disk. local() filters out files not worth copying and hands the rest to copy(), which
 * waits for a turn on the drive, opens the source, makes the folder and streams the bytes. Turns
 * and listings are counted per driveRoot() key under m_lock, and m_changed wakes the waiting
 * copies. The caller owns a returned path and gives it back through remove(); endOfRun() deletes
 * whatever is left under the run's folder.
 */
#include "previews/PreviewCopy.h"

#include "filestate/FileStateCheck.h"
#include "library/ThumbnailStore.h"
#include "platform/RegularFile.h"
#include "previews/StoredPreview.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace vt {

// Paths for which no volumes root is found all share the key "/", and so share one set of turns.
QString driveRoot(const QString& path)
{
    return FileStateCheck::volumesRoot(path).value_or(QStringLiteral("/"));
}

bool isOnNetworkDrive(const QString& path)
{
    // A drive whose type is not in the mount table counts as local, so its files are not copied.
    const std::optional<QString> type = FileStateCheck::mountTableFSType(driveRoot(path));
    return type && FileStateCheck::isNetworkFileSystem(*type);
}

const QSet<QString>& PreviewCopy::kinds()
{
    static const QSet<QString> set { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"),
        QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("png") };
    return set;
}

// Never destroyed: picture jobs may still run while the process exits.
PreviewCopy& PreviewCopy::shared()
{
    static PreviewCopy* copier = new PreviewCopy;
    return *copier;
}

// Only settles the name, once per object; privateFolder() makes the directory when the first copy
// needs it.
QString PreviewCopy::runFolder()
{
    std::lock_guard guard(m_lock);
    if (m_runFolder.isEmpty())
        m_runFolder = ThumbnailStore::temporaryFolder() + QLatin1String("/VT-Previews-")
            + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return m_runFolder;
}

// The parent is the shared object's run folder, whichever object is copying.
std::optional<QString> PreviewCopy::privateFolder()
{
    const QString run = shared().runFolder();
    const QString folder
        = run + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Both levels private to the user: other users must not read or swap the copies.
    for (const QString& level : { run, folder }) {
        // EEXIST is normal for the run folder from the second copy on. The lstat below then has to
        // prove that what exists is a real directory of this user; a symbolic link fails S_ISDIR.
        if (::mkdir(QFile::encodeName(level).constData(), 0700) != 0 && errno != EEXIST)
            return std::nullopt;
        struct stat info { };
        if (::lstat(QFile::encodeName(level).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
            || info.st_uid != ::getuid())
            return std::nullopt;
    }
    return folder;
}

// Works depth first, because rmdir only removes an empty directory. Errors are ignored, so a file
// that cannot be unlinked leaves its folder behind.
void PreviewCopy::removeFolder(const QString& folder)
{
    // Nothing in a copy folder is followed: links inside are removed as links.
    const QDir dir(folder);
    for (const QString& name :
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
        struct stat info { };
        if (::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode))
            removeFolder(QFile::decodeName(path));
        else
            ::unlink(path.constData());
    }
    ::rmdir(QFile::encodeName(folder).constData());
}

// Deletes the whole folder around the path, not just the file, so pass only paths that local() or
// copy() returned.
void PreviewCopy::remove(const QString& copyPath)
{
    const qsizetype slash = copyPath.lastIndexOf(u'/');
    if (slash > 0)
        removeFolder(copyPath.left(slash));
}

std::optional<QString> PreviewCopy::local(const QString& filePath, const std::atomic_bool* stop)
{
    if (!kinds().contains(StoredPreview::typeName(filePath)))
        return std::nullopt;
    const bool network = onNetworkDrive ? onNetworkDrive(filePath) : isOnNetworkDrive(filePath);
    if (!network)
        return std::nullopt;
    const auto& unreachable = driveKnownUnreachable;
    if (unreachable && unreachable(filePath))
        return std::nullopt;
    bool sweep = false;
    {
        std::lock_guard guard(m_lock);
        // The exchange lets exactly one caller see false. That caller sweeps after the lock is
        // released, so other copies are not held up by the disk work.
        sweep = !std::exchange(m_swept, true);
    }
    if (sweep)
        ThumbnailStore::removeStaleSpillFolders();
    return copy(filePath, stop);
}

std::optional<QString> PreviewCopy::copy(const QString& filePath, const std::atomic_bool* stop)
{
    const QString key = driveRoot(filePath);
    auto stopped = [stop] { return stop && stop->load(); };
    {
        std::unique_lock guard(m_lock);
        while (!stopped()) {
            const int reading = m_reading.value(key);
            const bool listed = m_listing.contains(key);
            // With two copies reading when a listing starts, both carry on, and the next one waits
            // until the count has gone from 2 to 0. Without a listing it could start at 1.
            if ((listed && reading < 1) || (!listed && reading < 2))
                break;
            // Setting `stop` does not signal m_changed, so the timeout bounds how long a stopped
            // copy sleeps before it looks again.
            m_changed.wait_for(guard, std::chrono::milliseconds(200));
        }
        if (stopped())
            return std::nullopt;
        m_reading[key] += 1;
    }
    // Gives the turn back on each return below, failures included, and wakes the waiting copies.
    // Without it a failed copy would block its drive's turn for good.
    struct Turn {
        PreviewCopy* self;
        QString key;
        ~Turn()
        {
            std::lock_guard guard(self->m_lock);
            const int left = self->m_reading.value(key, 1) - 1;
            if (left > 0)
                self->m_reading.insert(key, left);
            else
                self->m_reading.remove(key);
            self->m_changed.notify_all();
        }
    } turn { this, key };
    if (turnTaken)
        turnTaken(filePath);

    if (FileStateCheck::refusesOpen(filePath))
        return std::nullopt;
    const RegularFile source = RegularFile::open(filePath);
    if (!source)
        return std::nullopt;
    const int in = source.descriptor();
    {
        std::lock_guard guard(m_lock);
        if (m_ended)
            return std::nullopt;
    }
    const std::optional<QString> folder = privateFolder();
    if (!folder)
        return std::nullopt;
    // The photo keeps its own file name; the UUID folder around it keeps equal names from
    // different folders apart.
    const QString target = *folder + QLatin1Char('/') + filePath.section(u'/', -1);
    const int out = ::open(
        QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        removeFolder(*folder);
        return std::nullopt;
    }
    // The copy is read once; keep it out of the page cache where the system allows.
    ::posix_fadvise(out, 0, 0, POSIX_FADV_DONTNEED);
    QByteArray chunk(kChunk, Qt::Uninitialized);
    bool ok = true;
    while (true) {
        if (stopped()) {
            ok = false;
            break;
        }
        const ssize_t got = ::read(in, chunk.data(), size_t(kChunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        ssize_t written = 0;
        // A write may take fewer bytes than asked: if 400000 of 1048576 go out, the next call
        // sends the remaining 648576 from offset 400000.
        while (written < got) {
            const ssize_t w = ::write(out, chunk.constData() + written, size_t(got - written));
            if (w < 0 && errno == EINTR)
                continue;
            // A write of zero bytes counts as failure too, otherwise this loop could spin without
            // progress.
            if (w <= 0) {
                ok = false;
                break;
            }
            written += w;
        }
        if (!ok)
            break;
    }
    ::close(out);
    if (!ok) {
        removeFolder(*folder);
        return std::nullopt;
    }
    return target;
}

// The key must be spelled as driveRoot() returns it, since copy() looks it up that way. Listings
// of one drive may overlap, hence a count.
void PreviewCopy::listingStarted(const QString& driveKey)
{
    std::lock_guard guard(m_lock);
    m_listing[driveKey] += 1;
}

void PreviewCopy::listingEnded(const QString& driveKey)
{
    std::lock_guard guard(m_lock);
    // The default of 1 makes an end without a start come to 0, so the count cannot go negative.
    const int left = m_listing.value(driveKey, 1) - 1;
    if (left > 0)
        m_listing.insert(driveKey, left);
    else
        m_listing.remove(driveKey);
    m_changed.notify_all();
}

// The folder is removed outside the lock, so threads that need the lock do not wait for the
// deletion. The name is empty when no copy ever asked for a folder.
void PreviewCopy::endOfRun()
{
    QString folder;
    {
        std::lock_guard guard(m_lock);
        m_ended = true;
        folder = m_runFolder;
    }
    if (!folder.isEmpty())
        removeFolder(folder);
}

int PreviewCopy::readingNow(const QString& driveKey) const
{
    std::lock_guard guard(m_lock);
    return m_reading.value(driveKey);
}

int PreviewCopy::listingNow(const QString& driveKey) const
{
    std::lock_guard guard(m_lock);
    return m_listing.value(driveKey);
}

} // namespace vt
