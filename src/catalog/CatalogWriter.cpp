#include "catalog/CatalogWriter.h"

#include "catalog/CatalogChangedElsewhere.h"
#include "catalog/Identity.h"
#include "catalog/PreviousCopies.h"
#include "platform/CallTable.h"
#include "platform/DocumentError.h"
#include "platform/FilePackage.h"
#include "platform/FileWrapper.h"
#include "platform/PiecedWrite.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTimeZone>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vt::CatalogWriter {

namespace {

// A catalog file is never copied beyond this size.
constexpr qint64 kCopyLimit = qint64(1) << 30;

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

void tell(const Calls& calls, Step step)
{
    if (calls.reached)
        calls.reached(step);
}

// A folder descriptor closed when it goes.
class Folder {
public:
    Folder() = default;
    explicit Folder(int fd)
        : m_fd(fd)
    {
    }
    ~Folder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    Folder& operator=(Folder&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    explicit operator bool() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

// 64 random bits: a temporary name nobody can guess ahead.
QString randomToken()
{
    const quint64 value = QRandomGenerator::system()->generate64();
    return QString::number(value, 16).rightJustified(16, QLatin1Char('0'));
}

// Asks the disk to start on a file's bytes without waiting for them: a
// picture is not flushed, but its bytes then go out with the journal entry
// that the flush of catalog.plist commits, instead of some time after.
void startWriting(int fd)
{
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

// Writes the bytes to a new file of the folder (never through a link, never
// into a file that was there) and, with `flush`, flushes it on the same
// descriptor. With a mode, the file gets exactly that mode. Removes the file
// on failure.
void writeFileAt(const Calls& calls, int folder, const QString& name, const CatalogBytes& bytes,
    std::optional<mode_t> mode, bool flush, const QString& shown)
{
    const QByteArray entry = native(name);
    const int fd
        = calls.open(folder, entry.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        throw DocumentError::posix(errno, shown);
    auto fail = [&](int error, bool open) {
        if (open)
            calls.close(fd);
        ::unlinkat(folder, entry.constData(), 0);
        throw DocumentError::posix(error, shown);
    };
    // Pieces come from several threads; the calls are made one at a time.
    PiecedWrite writer(fd, calls.write);
    const CatalogBytes::Put put
        = [&writer](quint64 at, const char* data, size_t size) { return writer.put(at, data, size); };
    bool done = false;
    try {
        done = bytes.handOut(put);
    } catch (...) {
        calls.close(fd);
        ::unlinkat(folder, entry.constData(), 0);
        throw;
    }
    if (!done)
        fail(writer.failure() != 0 ? writer.failure() : EIO, true);
    if (mode && ::fchmod(fd, *mode) != 0)
        fail(errno, true);
    if (flush) {
        // Some file systems cannot flush and say so with EINVAL: nothing more can be done there.
        if (calls.fsync(fd) != 0 && errno != EINVAL)
            fail(errno, true);
    } else {
        startWriting(fd);
    }
    // Network file systems may report a failed write only when the file is closed.
    if (calls.close(fd) != 0)
        fail(errno, false);
}

// Puts the bytes of the file at `source` under a new name of the folder: a
// hard link where the file system makes one (no byte is written again), else
// a copy. Removes the new name on failure.
void placeFileAt(
    const Calls& calls, int folder, const QString& name, const QString& source, const QString& shown)
{
    const QByteArray entry = native(name);
    if (calls.linkIn(native(source).constData(), folder, entry.constData()) == 0) {
        const int fd = calls.open(folder, entry.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
        if (fd >= 0) {
            startWriting(fd);
            calls.close(fd);
        }
        return;
    }
    // Another file system, or one without links.
    int error = 0;
    const std::optional<QByteArray> bytes = FilePackage::readFile(source, FileWrapper::fileLimit, &error);
    if (!bytes)
        throw DocumentError::posix(error, source);
    writeFileAt(calls, folder, name, CatalogBytes::of(*bytes), std::nullopt, false, shown);
}

// Flushes the names of a folder; false with errno set on failure.
bool flushFolder(const Calls& calls, int folder)
{
    return calls.fsync(folder) == 0 || errno == EINVAL;
}

std::optional<QDateTime> modificationDate(int folder, const char* name)
{
    struct stat st { };
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(
        qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, Qt::UTC);
}

// The entries of a folder, "." and ".." left out.
QList<QByteArray> entriesOf(int folder)
{
    QList<QByteArray> names;
    const int listing = ::dup(folder);
    DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    return names;
}

// Removes an entry of the folder, a folder with everything inside it; links
// are removed, never followed.
void removeAt(int folder, const QByteArray& name, int depth = 0)
{
    if (::unlinkat(folder, name.constData(), 0) == 0 || (errno != EISDIR && errno != EPERM) || depth > 64)
        return;
    const Folder inner(FilePackage::openFolderAt(folder, QFile::decodeName(name)));
    if (!inner)
        return;
    for (const QByteArray& entry : entriesOf(inner.fd()))
        removeAt(inner.fd(), entry, depth + 1);
    ::unlinkat(folder, name.constData(), AT_REMOVEDIR);
}

void removeLeftoversIn(int folder, const QDateTime& now)
{
    for (const QByteArray& name : entriesOf(folder)) {
        if (!name.startsWith(temporaryPrefix))
            continue;
        struct stat st { };
        // A date that cannot be read counts as the distant past.
        qint64 seconds = std::numeric_limits<qint64>::min() / 2;
        if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            seconds = qint64(st.st_mtim.tv_sec);
        if (now.toSecsSinceEpoch() - seconds > leftoverAgeSeconds)
            removeAt(folder, name);
    }
}

Folder openPackage(const QString& package)
{
    return Folder(::open(native(package).constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
}

// A name of a file directly inside "Thumbnails".
bool plainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

} // namespace

Calls Calls::system()
{
    Calls calls;
    calls.open = [](int folder, const char* name, int flags, mode_t mode) {
        return ::openat(folder, name, flags, mode);
    };
    calls.write
        = [](int fd, const void* data, size_t size, off_t at) { return ::pwrite(fd, data, size, at); };
    calls.fsync = [](int fd) { return ::fsync(fd); };
    calls.close = [](int fd) { return ::close(fd); };
    calls.rename
        = [](int folder, const char* from, const char* to) { return ::renameat(folder, from, folder, to); };
    calls.link
        = [](int folder, const char* from, const char* to) { return ::linkat(folder, from, folder, to, 0); };
    calls.linkIn = [](const char* from, int folder, const char* to) {
        return ::linkat(AT_FDCWD, from, folder, to, 0);
    };
    return calls;
}

bool canWriteInPlace(const QString& package)
{
    struct stat st { };
    if (::stat(native(package).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return ::lstat(native(package + QStringLiteral("/catalog.plist")).constData(), &st) == 0;
}

void checkUnchanged(const CatalogWriteFiles& files, const QString& package)
{
    if (!files.expected)
        return;
    const std::optional<CatalogStamp> now = CatalogStamp::of(package);
    if (now && *now != *files.expected)
        throw CatalogChangedElsewhere(files.catalogName, files.changedBy);
}

void removeLeftovers(const QString& package, const QDateTime& now)
{
    const Folder root = openPackage(package);
    if (!root)
        return;
    removeLeftoversIn(root.fd(), now);
    const Folder thumbnails(FilePackage::openFolderAt(root.fd(), QStringLiteral("Thumbnails")));
    if (thumbnails)
        removeLeftoversIn(thumbnails.fd(), now);
}

namespace {

// Whether the package's catalog.plist has exactly these bytes; the
// comparison stops at the first piece that differs.
bool holdsAlready(int root, const CatalogBytes& bytes)
{
    struct stat st { };
    if (::fstatat(root, "catalog.plist", &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
        || quint64(st.st_size) != bytes.size())
        return false;
    const int fd = ::openat(root, "catalog.plist", O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool same = bytes.handOut([fd](quint64 at, const char* data, size_t size) {
        std::string held(size, '\0');
        size_t done = 0;
        while (done < size) {
            const ssize_t got = ::pread(fd, held.data() + done, size - done, off_t(at + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            done += size_t(got);
        }
        return std::memcmp(held.data(), data, size) == 0;
    });
    // The file may have grown while it was read.
    const bool sameSize = ::fstat(fd, &st) == 0 && quint64(st.st_size) == bytes.size();
    ::close(fd);
    return same && sameSize;
}

} // namespace

std::optional<CatalogStamp> writeInPlace(
    const CatalogWriteFiles& files, const QString& package, const Encoder& encode, const Calls& given)
{
    const Calls calls = CallTable::orSystem(given);
    // 1, 2: the package is there and its catalog is still the one we read.
    if (!canWriteInPlace(package))
        throw DocumentError::file(DocumentError::noSuchFile, package);
    checkUnchanged(files, package);
    // 3, 4: old leftovers go; the record is encoded before anything is written.
    removeLeftovers(package, QDateTime::currentDateTimeUtc());
    tell(calls, Step::leftoversRemoved);
    encode.size();
    tell(calls, Step::encoded);

    const Folder root = openPackage(package);
    if (!root)
        throw DocumentError::posix(errno, package);
    // A catalog that would be written as it stands is left alone: its date,
    // its backup and the disk stay as they are.
    if (files.thumbWrites.isEmpty() && files.thumbLinks.isEmpty() && files.thumbDeletes.isEmpty()
        && holdsAlready(root.fd(), encode))
        return CatalogStamp::of(package);
    // 5: one token for every temporary name of this write.
    const QString temporary = QLatin1String(temporaryPrefix) + randomToken() + QLatin1Char('-');

    // 6, 7: thumbnails first, so every catalog.plist in place names only files
    // that exist.
    const QString thumbnails = package + QStringLiteral("/Thumbnails");
    const bool writesPictures = !files.thumbWrites.isEmpty() || !files.thumbLinks.isEmpty();
    Folder thumbs;
    if (writesPictures || !files.thumbDeletes.isEmpty()) {
        thumbs = Folder(FilePackage::openFolderAt(root.fd(), QStringLiteral("Thumbnails")));
        const int opening = errno;
        if (!thumbs && opening == ENOENT && writesPictures) {
            // Its name reaches the disk with the flush of the package folder below.
            if (::mkdirat(root.fd(), "Thumbnails", 0755) != 0)
                throw DocumentError::posix(errno, thumbnails);
            thumbs = Folder(FilePackage::openFolderAt(root.fd(), QStringLiteral("Thumbnails")));
            if (!thumbs)
                throw DocumentError::posix(errno, thumbnails);
        } else if (!thumbs && opening != ENOENT && writesPictures) {
            // A link or a file in its place: nothing is written through it.
            throw DocumentError::posix(opening == ELOOP ? ENOTDIR : opening, thumbnails);
        }
    }
    auto putInPlace = [&](const QString& name, const auto& write) {
        if (!plainName(name))
            throw DocumentError::posix(EINVAL, thumbnails + QLatin1Char('/') + name);
        const QString part = temporary + name;
        write(part, thumbnails + QLatin1Char('/') + part);
        if (calls.rename(thumbs.fd(), native(part).constData(), native(name).constData()) != 0) {
            const int error = errno;
            ::unlinkat(thumbs.fd(), native(part).constData(), 0);
            throw DocumentError::posix(error);
        }
    };
    for (auto it = files.thumbWrites.cbegin(); it != files.thumbWrites.cend(); ++it)
        putInPlace(it.key(), [&](const QString& part, const QString& shown) {
            writeFileAt(calls, thumbs.fd(), part, CatalogBytes::of(it.value()), std::nullopt, false, shown);
        });
    for (auto it = files.thumbLinks.cbegin(); it != files.thumbLinks.cend(); ++it)
        putInPlace(it.key(), [&](const QString& part, const QString& shown) {
            placeFileAt(calls, thumbs.fd(), part, it.value(), shown);
        });
    tell(calls, Step::thumbnailsWritten);

    // 8: the new catalog under its temporary name, flushed, with the mode of
    // the file it replaces.
    const QString catalog = package + QStringLiteral("/catalog.plist");
    const QString catalogPart = temporary + QStringLiteral("catalog.plist");
    std::optional<mode_t> mode;
    struct stat replaced { };
    if (::fstatat(root.fd(), "catalog.plist", &replaced, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(replaced.st_mode))
        mode = replaced.st_mode & 0777;
    writeFileAt(calls, root.fd(), catalogPart, encode, mode, true, package + QLatin1Char('/') + catalogPart);
    tell(calls, Step::catalogFlushed);

    // 9: someone may have written while we did.
    try {
        checkUnchanged(files, package);
    } catch (...) {
        ::unlinkat(root.fd(), native(catalogPart).constData(), 0);
        throw;
    }

    // 10: hold the file being replaced (a hard link costs no copy).
    std::optional<QDateTime> previousDate;
    QString previous;
    if (files.makePreviousCopy) {
        previousDate = modificationDate(root.fd(), "catalog.plist");
        const QString candidate = temporary + QStringLiteral("previous.plist");
        if (calls.link(root.fd(), "catalog.plist", native(candidate).constData()) == 0) {
            previous = candidate;
        } else if (const std::optional<QByteArray> old
            = FilePackage::readFileAt(root.fd(), QStringLiteral("catalog.plist"), kCopyLimit)) {
            try {
                writeFileAt(calls, root.fd(), candidate, CatalogBytes::of(*old), mode, true,
                    package + QLatin1Char('/') + candidate);
                previous = candidate;
            } catch (const DocumentError&) {
                // The save goes on without a backup.
            }
        }
    }
    tell(calls, Step::previousMade);

    // 11: the moment the new state takes effect.
    auto dropTemporaries = [&] {
        ::unlinkat(root.fd(), native(catalogPart).constData(), 0);
        if (!previous.isEmpty())
            ::unlinkat(root.fd(), native(previous).constData(), 0);
    };
    if (calls.rename(root.fd(), native(catalogPart).constData(), "catalog.plist") != 0) {
        const int error = errno;
        dropTemporaries();
        throw DocumentError::posix(error, catalog);
    }
    tell(calls, Step::renamed);

    // 12: the rename reaches the disk, or the save failed: the old catalog
    // goes back when it is still held.
    if (!flushFolder(calls, root.fd())) {
        const int error = errno;
        if (!previous.isEmpty()
            && calls.rename(root.fd(), native(previous).constData(), "catalog.plist") == 0) {
            previous.clear();
            flushFolder(calls, root.fd());
        }
        dropTemporaries();
        throw DocumentError::posix(error, package);
    }

    // 13 to 17: nothing below throws.
    const std::optional<CatalogStamp> stamp = CatalogStamp::of(package);
    Identity::set(files.catalogID, package, Identity::catalogIDKey);
    if (thumbs)
        for (const QString& name : files.thumbDeletes)
            if (plainName(name))
                ::unlinkat(thumbs.fd(), native(name).constData(), 0);
    if (!previous.isEmpty()) {
        PreviousCopies::make(package + QLatin1Char('/') + previous, files.catalogID, files.catalogName,
            package, previousDate.value_or(QDateTime::currentDateTime()));
        ::unlinkat(root.fd(), native(previous).constData(), 0);
    }
    return stamp;
}

} // namespace vt::CatalogWriter
