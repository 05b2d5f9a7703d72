/*
 * Decides whether a file can be written, asking about the folder first, then the file, then free
 * space, and giving the first refusal found. Folder verdicts and the temporary folder's free space
 * are kept under m_lock for later files, while the file's own state and size are looked at on each
 * call. WrittenFacts::read() stands apart and keeps no state.
 */
#include "filestate/EmbedGuard.h"

#include "filestate/FileStateCheck.h"
#include "platform/AppTemp.h"

#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace vt {

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

std::optional<bool> systemReadOnly(const QString& folder)
{
    struct statvfs info { };
    if (::statvfs(encoded(folder).constData(), &info) != 0)
        return std::nullopt;
    return (info.f_flag & ST_RDONLY) != 0;
}

std::optional<bool> systemImmutable(const QString& path)
{
    // O_NONBLOCK keeps the open from hanging on a pipe, and O_NOFOLLOW makes a link fail, which
    // gives unknown.
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    int flags = 0;
    const int result = ::ioctl(fd, FS_IOC_GETFLAGS, &flags);
    ::close(fd);
    if (result != 0)
        return std::nullopt;
    // An append-only file counts as well, since the kernel lets it be neither replaced nor
    // renamed.
    return (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

} // namespace

EmbedGuard::EmbedGuard(Seams seams)
    : m_seams(std::move(seams))
{
    if (!m_seams.lstat)
        m_seams.lstat
            = [](const QString& path, struct stat* info) { return ::lstat(encoded(path).constData(), info); };
    if (!m_seams.writable)
        m_seams.writable = [](const QString& path) { return ::access(encoded(path).constData(), W_OK); };
    if (!m_seams.readOnlyVolume)
        m_seams.readOnlyVolume = systemReadOnly;
    if (!m_seams.freeBytes)
        m_seams.freeBytes = &FileStateCheck::freeBytes;
    if (!m_seams.immutable)
        m_seams.immutable = systemImmutable;
    if (!m_seams.temporaryFolder)
        m_seams.temporaryFolder = [] { return AppTemp::path(); };
}

std::optional<Refusal> EmbedGuard::refusal(const QString& path, qint64 margin)
{
    struct stat info { };
    // A file that cannot be looked up gives no refusal here.
    if (m_seams.lstat(path, &info) != 0)
        return std::nullopt;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "/p/a.jpg" gives "/p", "/a.jpg" gives "/" and a bare name gives an empty folder.
    const QString folder = slash < 0 ? QString() : (slash == 0 ? QStringLiteral("/") : path.left(slash));

    std::optional<Verdict> verdict;
    bool tempMeasured;
    std::optional<qint64> tempFree;
    {
        std::lock_guard guard(m_lock);
        const auto found = m_folders.constFind(folder);
        if (found != m_folders.constEnd())
            verdict = *found;
        tempMeasured = m_tempMeasured;
        tempFree = m_tempFree;
    }
    if (!verdict) {
        Verdict made;
        // The drive is tested before the folder because access() also fails on a read-only mount,
        // which would hide the more exact reason.
        if (m_seams.readOnlyVolume(folder).value_or(false))
            made.refusal = Refusal { Refusal::Kind::readOnlyDrive, {} };
        else if (m_seams.writable(folder) != 0)
            made.refusal = Refusal { Refusal::Kind::readOnlyFolder, {} };
        else
            made.free = m_seams.freeBytes(folder);
        std::lock_guard guard(m_lock);
        m_folders.insert(folder, made);
        // Measured in the same locked step that stores the first verdict, even a refusing one, so
        // whoever finds a verdict also finds this measured.
        if (!m_tempMeasured) {
            m_tempFree = m_seams.freeBytes(m_seams.temporaryFolder());
            m_tempMeasured = true;
        }
        verdict = made;
    }
    if (verdict->refusal)
        return verdict->refusal;
    if (m_seams.immutable(path).value_or(false))
        return Refusal { Refusal::Kind::locked, {} };
    // A file the user may not write is never replaced, whoever owns it.
    if (m_seams.writable(path) != 0)
        return Refusal { Refusal::Kind::readOnlyFile, {} };
    const qint64 needed = qint64(info.st_size) + margin;
    // The copy taken at the top predates the measurement, so it is fetched again.
    if (!tempMeasured) {
        std::lock_guard guard(m_lock);
        tempFree = m_tempFree;
    }
    // Unknown free space does not refuse. A 10 MB file with a 1 MB margin needs 11 MB, and exactly
    // 11 MB free is enough; the same holds for the temporary folder below.
    if (verdict->free && *verdict->free < needed)
        return Refusal { Refusal::Kind::diskFull, {} };
    if (tempFree && *tempFree < needed)
        return Refusal { Refusal::Kind::diskFull, {} };
    return std::nullopt;
}

namespace WrittenFacts {

Facts read(const QString& path)
{
    Facts facts;
    facts.stamp = FileStamp::of(path);
    if (facts.stamp)
        facts.identity = FileIdentity::of(path);
    return facts;
}

} // namespace WrittenFacts
} // namespace vt
