/*
 * Finds or mounts an ext4 folder, and in it makes a new file or folder receive the inode number of
 * one just deleted. The constructor runs prepare(), which either takes the temporary folder as it
 * is or formats and mounts an image, and keeps its reason for failing as text; the destructor
 * undoes the mount. reuseNumber() creates, records, deletes and creates again until statx()
 * reports the same number for both. Birth times decide which folder will do and how long to wait
 * before a delete.
 */
#include "support/ReusedNumber.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace vt::test {

namespace {

// ext2 and ext3 report this value too, so a match does not prove that births are kept;
// keepsBirths() settles that.
constexpr long kExt4Magic = 0xEF53;

// Tools of the system's administration, which live outside an ordinary PATH.
QString systemTool(const QString& name)
{
    return QStandardPaths::findExecutable(name,
        { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"),
            QStringLiteral("/bin") });
}

bool run(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A negative time waits without limit; the default would give up after 30 seconds.
    process.waitForFinished(-1);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

std::optional<struct statx> statxOf(const QString& path)
{
    struct statx info { };
    // A link is described itself, not its target. STATX_BTIME is only a request: success does not
    // mean a birth time came back, so callers look at stx_mask.
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW,
            STATX_BASIC_STATS | STATX_BTIME, &info)
        != 0)
        return std::nullopt;
    return info;
}

bool keepsBirths(const QString& folder)
{
    // Asks a real file, since the type of file system does not tell. The probe is removed before
    // the answer is given, and a folder that cannot be written counts as keeping no births.
    const QString probe = folder + QStringLiteral("/.births");
    QFile file(probe);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    const std::optional<struct statx> info = statxOf(probe);
    QFile::remove(probe);
    return info && (info->stx_mask & STATX_BTIME);
}

qint64 nanoseconds(const struct statx_timestamp& time)
{
    return qint64(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

bool make(const QString& path, bool folder, const QByteArray& bytes)
{
    if (folder)
        return QDir().mkdir(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool remove(const QString& path, bool folder)
{
    // rmdir() takes only an empty folder, so anything `whileThere` leaves inside one makes
    // reuseNumber() give up.
    return folder ? QDir().rmdir(path) : QFile::remove(path);
}

// Until the clock the file system stamps new files with has passed `birth`,
// read through a file whose times are set to now again and again.
bool clockPassed(const QString& probe, qint64 birth)
{
    const int fd = ::open(QFile::encodeName(probe).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool passed = false;
    const QDeadlineTimer limit(std::chrono::seconds(60));
    while (!passed && !limit.hasExpired()) {
        struct statx info { };
        // Null times mean now, by the kernel's clock. The comparison is strict because an equal
        // time is still the same step: with 4 ms steps and a birth at 1004 ms, a reading of 1004
        // goes on and 1008 ends the loop.
        passed = ::futimens(fd, nullptr) == 0 && ::statx(fd, "", AT_EMPTY_PATH, STATX_MTIME, &info) == 0
            && nanoseconds(info.stx_mtime) > birth;
    }
    ::close(fd);
    return passed;
}

} // namespace

// m_unavailable is declared last, so the members prepare() uses and fills are already constructed
// when it runs.
Ext4Folder::Ext4Folder(Births births, Drive drive)
    : m_unavailable(prepare(births, drive))
{
}

Ext4Folder::~Ext4Folder()
{
    // The unmount must come here, before m_temp is destroyed and removes the folder that holds the
    // mount point.
    if (!m_mount.isEmpty())
        run(systemTool(QStringLiteral("umount")), { m_mount });
}

QString Ext4Folder::prepare(Births births, Drive drive)
{
    struct statfs info { };
    // Root asking for a drive of its own skips this and gets an image; any other user gets the
    // temporary folder even for `ownOnly`. m_mount stays empty, so nothing is unmounted later.
    if (births == Births::kept && (drive == Drive::any || ::geteuid() != 0)
        && ::statfs(QFile::encodeName(m_temp.path()).constData(), &info) == 0 && info.f_type == kExt4Magic
        && keepsBirths(m_temp.path())) {
        m_path = m_temp.path();
        return {};
    }
    if (::geteuid() != 0)
        return QStringLiteral(
            "the temporary folder is not on ext4 with birth times, and only root may mount an "
            "ext4 image");
    const QString mkfs = systemTool(QStringLiteral("mkfs.ext4"));
    const QString mountTool = systemTool(QStringLiteral("mount"));
    // umount is looked for before anything is mounted, as the destructor could not undo the mount
    // without it.
    if (mkfs.isEmpty() || mountTool.isEmpty() || systemTool(QStringLiteral("umount")).isEmpty())
        return QStringLiteral("mkfs.ext4, mount or umount is not installed");
    const QString image = m_temp.file(QStringLiteral("ext4.img"));
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(16 * 1024 * 1024))
        return QStringLiteral("cannot make an image file in ") + m_temp.path();
    file.close();
    // -F lets mkfs work on a plain file, which is no block device.
    QStringList options { QStringLiteral("-q"), QStringLiteral("-F") };
    if (births == Births::notKept)
        options << QStringLiteral("-I") << QStringLiteral("128");
    QString output;
    if (!run(mkfs, options << image, &output))
        return QStringLiteral("mkfs.ext4 failed: ") + output;
    const QString mount = m_temp.file(QStringLiteral("mounted"));
    QDir().mkdir(mount);
    if (!run(mountTool, { QStringLiteral("-o"), QStringLiteral("loop"), image, mount }, &output))
        return QStringLiteral("cannot mount an ext4 image: ") + output;
    // Set only once the mount has succeeded, and before the checks below, so that a failure in
    // them still unmounts.
    m_mount = mount;
    m_path = mount + QStringLiteral("/files");
    if (!QDir().mkdir(m_path))
        return QStringLiteral("cannot write on the mounted image");
    if ((births == Births::kept) != keepsBirths(m_path))
        return QStringLiteral("the image's birth times are not as asked");
    return {};
}

std::optional<ReusedNumber> reuseNumber(const QString& oldPath, const QString& newPath, bool folder,
    const QByteArray& oldBytes, const QByteArray& newBytes, const std::function<void()>& whileThere)
{
    // The probe is made first, so it never takes the number that is freed.
    const QString probe = QFileInfo(oldPath).path() + QStringLiteral("/.clock");
    if (QFile made(probe); !made.open(QIODevice::WriteOnly))
        return std::nullopt;
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (!make(oldPath, folder, oldBytes))
            return std::nullopt;
        // All records are taken before `whileThere` runs, so its changes to the file do not show
        // in them.
        const std::optional<FileIdentity> identity = FileIdentity::of(oldPath);
        const std::optional<struct statx> info = statxOf(oldPath);
        if (!identity || !info)
            return std::nullopt;
        ReusedNumber reused { *identity, folder ? std::nullopt : FileStamp::of(oldPath), newPath };
        if (whileThere)
            whileThere();
        // Where no births are kept the mask bit is clear and there is nothing to wait for.
        if ((info->stx_mask & STATX_BTIME) && !clockPassed(probe, nanoseconds(info->stx_btime)))
            return std::nullopt;
        if (!remove(oldPath, folder) || !make(newPath, folder, newBytes))
            return std::nullopt;
        const std::optional<struct statx> now = statxOf(newPath);
        if (now && now->stx_ino == info->stx_ino) {
            QFile::remove(probe);
            return reused;
        }
        // Another number was given: the new one goes too, and the next round makes a fresh old one
        // and calls `whileThere` again.
        remove(newPath, folder);
    }
    QFile::remove(probe);
    return std::nullopt;
}

} // namespace vt::test
