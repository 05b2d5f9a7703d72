#include "catalog/CatalogWriter.h"

#include "catalog/CatalogChangedElsewhere.h"
#include "catalog/Identity.h"
#include "catalog/PreviousCopies.h"
#include "platform/DocumentError.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace vt::CatalogWriter {

namespace {

std::mutex g_callsLock;
std::optional<Calls> g_calls;

Calls current()
{
    std::lock_guard lock(g_callsLock);
    return g_calls ? *g_calls : Calls::system();
}

QByteArray native(const QString& path)
{
    return path.toUtf8();
}

void tell(const Calls& calls, Step step)
{
    if (calls.reached)
        calls.reached(step);
}

// Writes the bytes to a new file (plain write: the caller renames it into place).
void writeFile(const Calls& calls, const QString& path, const QByteArray& bytes)
{
    const QByteArray name = native(path);
    const int fd = calls.open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw DocumentError::posix(errno, path);
    const char* data = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t written = calls.write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : EIO;
            calls.close(fd);
            ::unlink(name.constData());
            throw DocumentError::posix(error, path);
        }
        data += written;
        left -= size_t(written);
    }
    if (calls.close(fd) != 0) {
        const int error = errno;
        ::unlink(name.constData());
        throw DocumentError::posix(error, path);
    }
}

// Linux has no stronger flush than fsync; a file that cannot be opened is skipped.
void flush(const Calls& calls, const QString& path, bool folder)
{
    const QByteArray name = native(path);
    const int fd = calls.open(name.constData(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0), 0);
    if (fd < 0)
        return;
    calls.fsync(fd);
    calls.close(fd);
}

bool pathExists(const QString& path)
{
    struct stat st { };
    return ::lstat(native(path).constData(), &st) == 0;
}

std::optional<QDateTime> modificationDate(const QString& path)
{
    struct stat st { };
    if (::stat(native(path).constData(), &st) != 0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(
        qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, Qt::UTC);
}

void removeLeftoversIn(const QString& folder, const QDateTime& now)
{
    QDir dir(folder);
    const QStringList names
        = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!name.startsWith(QLatin1String(temporaryPrefix)))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        struct stat st { };
        // A date that cannot be read counts as the distant past.
        qint64 seconds = std::numeric_limits<qint64>::min() / 2;
        if (::lstat(native(path).constData(), &st) == 0)
            seconds = qint64(st.st_mtim.tv_sec);
        if (now.toSecsSinceEpoch() - seconds > leftoverAgeSeconds) {
            std::error_code ignored;
            std::filesystem::remove_all(std::filesystem::path(native(path).toStdString()), ignored);
        }
    }
}

} // namespace

Calls Calls::system()
{
    Calls calls;
    calls.open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); };
    calls.write = [](int fd, const void* data, size_t size) { return ::write(fd, data, size); };
    calls.fsync = [](int fd) { return ::fsync(fd); };
    calls.close = [](int fd) { return ::close(fd); };
    calls.rename = [](const char* from, const char* to) { return ::rename(from, to); };
    calls.link = [](const char* from, const char* to) { return ::link(from, to); };
    return calls;
}

ScopedCalls::ScopedCalls(Calls calls)
{
    const Calls real = Calls::system();
    if (!calls.open)
        calls.open = real.open;
    if (!calls.write)
        calls.write = real.write;
    if (!calls.fsync)
        calls.fsync = real.fsync;
    if (!calls.close)
        calls.close = real.close;
    if (!calls.rename)
        calls.rename = real.rename;
    if (!calls.link)
        calls.link = real.link;
    std::lock_guard lock(g_callsLock);
    g_calls = std::move(calls);
}

ScopedCalls::~ScopedCalls()
{
    std::lock_guard lock(g_callsLock);
    g_calls.reset();
}

bool canWriteInPlace(const QString& package)
{
    struct stat st { };
    if (::stat(native(package).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return pathExists(package + QStringLiteral("/catalog.plist"));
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
    removeLeftoversIn(package, now);
    removeLeftoversIn(package + QStringLiteral("/Thumbnails"), now);
}

std::optional<CatalogStamp> writeInPlace(
    const CatalogWriteFiles& files, const QString& package, const Encoder& encode)
{
    const Calls calls = current();
    // 1, 2: the package is there and its catalog is still the one we read.
    if (!canWriteInPlace(package))
        throw DocumentError::file(DocumentError::noSuchFile, package);
    checkUnchanged(files, package);
    // 3, 4: old leftovers go; the record is encoded before anything is written.
    removeLeftovers(package, QDateTime::currentDateTimeUtc());
    tell(calls, Step::leftoversRemoved);
    const QByteArray bytes = encode();
    tell(calls, Step::encoded);

    // 5: one token for every temporary name of this write.
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8) + QLatin1Char('-');
    const QString temporary = QLatin1String(temporaryPrefix) + token;

    // 6, 7: thumbnails first, so every catalog.plist in place names only files that exist.
    const QString thumbnails = package + QStringLiteral("/Thumbnails");
    if (!files.thumbWrites.isEmpty() && !pathExists(thumbnails)) {
        if (::mkdir(native(thumbnails).constData(), 0755) != 0)
            throw DocumentError::posix(errno, thumbnails);
    }
    for (auto it = files.thumbWrites.cbegin(); it != files.thumbWrites.cend(); ++it) {
        const QString target = thumbnails + QLatin1Char('/') + it.key();
        const QString part = thumbnails + QLatin1Char('/') + temporary + it.key();
        writeFile(calls, part, it.value());
        if (calls.rename(native(part).constData(), native(target).constData()) != 0) {
            const int error = errno;
            ::unlink(native(part).constData());
            throw DocumentError::posix(error);
        }
    }
    tell(calls, Step::thumbnailsWritten);

    // 8: the new catalog under its temporary name, flushed.
    const QString catalog = package + QStringLiteral("/catalog.plist");
    const QString catalogPart = package + QLatin1Char('/') + temporary + QStringLiteral("catalog.plist");
    writeFile(calls, catalogPart, bytes);
    flush(calls, catalogPart, false);
    tell(calls, Step::catalogFlushed);

    // 9: someone may have written while we did.
    try {
        checkUnchanged(files, package);
    } catch (...) {
        ::unlink(native(catalogPart).constData());
        throw;
    }

    // 10: hold the file being replaced (a hard link costs no copy).
    std::optional<QDateTime> previousDate;
    QString previous;
    if (files.makePreviousCopy) {
        previousDate = modificationDate(catalog);
        const QString candidate = package + QLatin1Char('/') + temporary + QStringLiteral("previous.plist");
        if (calls.link(native(catalog).constData(), native(candidate).constData()) == 0
            || QFile::copy(catalog, candidate))
            previous = candidate;
    }
    tell(calls, Step::previousMade);

    // 11: the moment the new state takes effect.
    if (calls.rename(native(catalogPart).constData(), native(catalog).constData()) != 0) {
        const int error = errno;
        ::unlink(native(catalogPart).constData());
        if (!previous.isEmpty())
            ::unlink(native(previous).constData());
        throw DocumentError::posix(error, catalog);
    }
    tell(calls, Step::renamed);

    // 12 to 17: nothing below throws.
    flush(calls, package, true);
    const std::optional<CatalogStamp> stamp = CatalogStamp::of(package);
    Identity::set(files.catalogID, package, Identity::catalogIDKey);
    for (const QString& name : files.thumbDeletes)
        ::unlink(native(thumbnails + QLatin1Char('/') + name).constData());
    if (!previous.isEmpty()) {
        PreviousCopies::make(previous, files.catalogID, files.catalogName, package,
            previousDate.value_or(QDateTime::currentDateTime()));
        ::unlink(native(previous).constData());
    }
    return stamp;
}

} // namespace vt::CatalogWriter
