/*
 * Moves items into a Trash with files/ and info/ folders on their own drive, moves them back, and
 * finds trashed items by inode. put() and putOnDrive() choose the Trash and leave the work to
 * putInto(), which writes the ".trashinfo" before it moves the item; putBack() moves the item
 * before it removes that file. An interruption therefore leaves a spare record, not an item
 * without one. The record also holds the identity of the item's folder, which putBack() compares
 * with the folder at the target. Errors are returned as errno values or the codes kNotOwnTrash and
 * kNotItsFolder.
 */
#include "platform/FreedesktopTrash.h"

#include "platform/HeldFolder.h"
#include "platform/MountTable.h"
#include "platform/NoReplaceMove.h"
#include "platform/NumberedName.h"
#include "platform/RegularFile.h"
#include "platform/TrashFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt::FreedesktopTrash {

namespace {

QString dataHome()
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    return data.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : data;
}

QString uid()
{
    return QString::number(::getuid());
}

// The root becomes empty text, so appending "/.Trash-1000" gives that path and not
// "//.Trash-1000".
QString topOf(const QString& mountPoint)
{
    return mountPoint == QLatin1String("/") ? QString() : mountPoint;
}

// Makes the folder and its parents; 0 or errno.
int makeFolder(const QString& path)
{
    return QDir().mkpath(path) ? 0 : (errno ? errno : EACCES);
}

// Whether the item on `device` goes to the home Trash.
bool onHomeDrive(dev_t device)
{
    // The data folder is made when missing, because its device can only be asked once it exists.
    // Plain mkdir() comes first to give it mode 0700; makeFolder() steps in when that fails, as it
    // does when parents are missing.
    struct stat data { };
    if (::mkdir(QFile::encodeName(dataHome()).constData(), 0700) != 0 && errno != EEXIST)
        makeFolder(dataHome());
    return ::stat(QFile::encodeName(dataHome()).constData(), &data) == 0 && data.st_dev == device;
}

Trashed failure(int error)
{
    return { {}, error, std::nullopt };
}

// The first try keeps the item's own name; numbers are joined in from 2 on.
QString candidate(const QString& name, int n)
{
    return n == 1 ? name : NumberedName::join(NumberedName::split(name), n);
}

QByteArray infoText(const QString& path, const QString& topdir, const std::optional<FolderIdentity>& folder)
{
    QString recorded = path;
    // With topdir "/media/usb", "/media/usb/a/b.jpg" is recorded as "a/b.jpg". The slash in the
    // test keeps "/media/usb2/b.jpg" from matching.
    if (!topdir.isEmpty() && topdir != QLatin1String("/") && path.startsWith(topdir + u'/'))
        recorded = path.mid(topdir.size() + 1);
    // Percent-encoding turns a line break in a name into %0A, so a name cannot add a line of its
    // own to the record. Slashes stay as they are. The folder's line is left out when its identity
    // could not be had.
    return QByteArrayLiteral("[Trash Info]\nPath=") + QUrl::toPercentEncoding(recorded, "/")
        + QByteArrayLiteral("\nDeletionDate=")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8() + '\n'
        + (folder ? QByteArray(folderKey) + '=' + folder->text() + '\n' : QByteArray());
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t now = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (now < 0 && errno == EINTR)
            continue;
        if (now <= 0)
            return false;
        done += now;
    }
    return true;
}

Trashed putInto(const QString& absolute, const struct stat& item, const TrashFolders& place)
{
    if (place.error() != 0)
        return failure(place.error());
    struct stat files { };
    if (::fstat(place.files(), &files) != 0)
        return failure(errno);
    // The Trash of another drive would mean copying; that is not a trash.
    if (files.st_dev != item.st_dev)
        return failure(EXDEV);
    const QString name = QFileInfo(absolute).fileName();
    // The item leaves the folder it is in now, whatever is put under that
    // folder's name meanwhile; the put-back takes only that folder again.
    const HeldFolder from = HeldFolder::open(QFileInfo(absolute).path());
    if (!from.isOpen())
        return failure(from.error());
    // Taken from the descriptor held for the move, so the record names the very folder the item
    // leaves.
    const std::optional<FolderIdentity> folder = FolderIdentity::of(from.descriptor());
    const QByteArray info = infoText(absolute, place.topdir(), folder);
    // Each round tries one name for both the record and the item, so the two always match; EEXIST
    // on either side goes on to the next number.
    for (int n = 1; n < 100000; ++n) {
        const QString chosen = candidate(name, n);
        const QByteArray infoName = QFile::encodeName(chosen + QStringLiteral(".trashinfo"));
        // O_EXCL claims the name: of two programs trashing "a.jpg" at once, one gets the record
        // and the other moves on.
        const int fd = ::openat(
            place.info(), infoName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return failure(errno);
        }
        // The record is flushed before the item moves, so a crash does not leave the item in
        // files/ with its origin still unwritten.
        const bool written = writeAll(fd, info) && ::fsync(fd) == 0;
        // Kept before close() and unlinkat(), which may change errno.
        const int writeError = errno;
        ::close(fd);
        if (!written) {
            ::unlinkat(place.info(), infoName.constData(), 0);
            return failure(writeError ? writeError : EIO);
        }
        // files/ may hold this name without a record beside it. The move then gives EEXIST and
        // replaces nothing, and the record just made is taken away again.
        const int moved = NoReplaceMove::move(from.inside(name), place.inFiles(chosen), false);
        if (moved == 0)
            return { place.path() + QStringLiteral("/files/") + chosen, 0, folder };
        ::unlinkat(place.info(), infoName.constData(), 0);
        // Another error has nothing to do with the name, so further numbers are not tried.
        if (moved != EEXIST)
            return failure(moved);
    }
    return failure(EEXIST);
}

// A regular file `name` in the folder open as `folder`, not through a link.
bool isPlainFile(int folder, const QByteArray& name)
{
    struct stat info { };
    return ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
}

// The entries of the "files/" folder at `path` with one of the inodes.
QList<QPair<quint64, QString>> entriesWithInodes(const QString& path, const QSet<quint64>& inodes)
{
    QList<QPair<quint64, QString>> found;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return found;
    // On success the listing owns `fd` and closedir() closes it; only on failure is it closed by
    // hand.
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        ::close(fd);
        return found;
    }
    while (const dirent* entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat info { };
        // The entry's own inode, which readdir does not give on every file system.
        if (::fstatat(::dirfd(folder), name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
            && inodes.contains(quint64(info.st_ino)))
            found.append({ quint64(info.st_ino), path + u'/' + QFile::decodeName(name) });
    }
    ::closedir(folder);
    return found;
}

// The ".trashinfo" `name` in the folder open as `folder` (AT_FDCWD: a path),
// not through a link; empty when it cannot be read. Written by us or another
// Trash client: a few lines.
QByteArray readInfo(int folder, const QByteArray& name)
{
    RegularFile file = RegularFile::openAt(folder, name, RegularFile::Links::refuse);
    // A file that cannot be read gives empty bytes, in which recordedFolder() finds no folder, so
    // openTarget() falls back on its test of the owner.
    return file ? file.readAll(64 * 1024).value_or(QByteArray()) : QByteArray();
}

// The folder a put-back moves into, open, or why not.
struct TargetFolder {
    HeldFolder folder;
    bool refused = false; // another folder than the item's
};

// Opens the folder at `path` and decides whether the item may go there. With a recorded identity
// the folder must match it; without one it must be reached through no link and belong to the user.
// A folder that is merely missing is not refused: its errno stays in `folder` for putBack() to
// return.
TargetFolder openTarget(const QString& path, const std::optional<FolderIdentity>& recorded)
{
    TargetFolder target { HeldFolder::openLinkFree(path) };
    const bool throughLink = !target.folder.isOpen() && target.folder.error() == ELOOP;
    if (throughLink && recorded)
        // A folder of the user's reached through a link of theirs (a picture
        // folder linked to another drive) is taken only as the recorded one.
        target.folder = HeldFolder::open(path);
    if (!target.folder.isOpen()) {
        target.refused = throughLink;
        return target;
    }
    // Both checks look at the open descriptor that the move will use, so renaming the path
    // afterwards does not change what was checked.
    const std::optional<FolderIdentity> found = FolderIdentity::of(target.folder.descriptor());
    struct stat st { };
    if (!found || ::fstat(target.folder.descriptor(), &st) != 0)
        target.refused = true;
    else if (recorded)
        target.refused = !recorded->isSameFolder(*found);
    else
        // Nothing recorded (trashed by another program): only a folder of the user's own.
        target.refused = st.st_uid != ::getuid();
    return target;
}

} // namespace

QString homeTrash()
{
    return dataHome() + QStringLiteral("/Trash");
}

QString infoPathFor(const QString& trashedPath)
{
    // Works on the text alone: ".../Trash/files/a.jpg" gives ".../Trash/info/a.jpg.trashinfo".
    const QFileInfo file(trashedPath);
    return QFileInfo(file.path()).path() + QStringLiteral("/info/") + file.fileName()
        + QStringLiteral(".trashinfo");
}

Trashed put(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    struct stat item { };
    // lstat() looks at a link itself, so the link goes to the Trash and not what it points to; a
    // dangling one works too.
    if (::lstat(QFile::encodeName(absolute).constData(), &item) != 0)
        return failure(errno);
    if (onHomeDrive(item.st_dev))
        return putInto(absolute, item, TrashFolders::home(homeTrash()));
    // The item is on another device than the home Trash, so the Trash at the top of its own mount
    // is used; EXDEV when no mount is found for it.
    const std::optional<MountTable::Entry> mount = MountTable::current().mountFor(absolute);
    if (!mount)
        return failure(EXDEV);
    return putInto(absolute, item, TrashFolders::onDrive(mount->mountPoint));
}

Trashed putOnDrive(const QString& path, const QString& topdir)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    struct stat item { };
    if (::lstat(QFile::encodeName(absolute).constData(), &item) != 0)
        return failure(errno);
    // The caller names the drive, so the home Trash is not considered; a topdir on another device
    // than the item ends in EXDEV.
    return putInto(absolute, item, TrashFolders::onDrive(topdir));
}

std::optional<FolderIdentity> recordedFolder(const QByteArray& info)
{
    // With "=" included, a longer key that begins with the same letters does not match.
    const QByteArray key = QByteArray(folderKey) + '=';
    // The first line with the key decides; if its value cannot be read, the result is none, as if
    // nothing were recorded.
    for (const QByteArray& line : info.split('\n')) {
        if (line.startsWith(key))
            return FolderIdentity::fromText(QByteArrayView(line).sliced(key.size()));
    }
    return std::nullopt;
}

int putBack(const QString& trashedPath, const QString& target)
{
    // These three start out for a Trash reached by path: with AT_FDCWD the info name is a full
    // path. When holding() gives a drive's Trash, all three are switched to names inside its open
    // folders.
    QString from = trashedPath;
    int info = AT_FDCWD;
    QString infoName = infoPathFor(trashedPath);
    const std::optional<TrashFolders> drive = TrashFolders::holding(trashedPath);
    if (drive) {
        if (drive->error() != 0)
            return drive->unsafe() ? kNotOwnTrash : drive->error();
        const QString name = QFileInfo(trashedPath).fileName();
        struct stat item { };
        if (::fstatat(drive->files(), QFile::encodeName(name).constData(), &item, AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
        // What lies there must still be what the user put there: theirs, and no link.
        if (S_ISLNK(item.st_mode) || item.st_uid != ::getuid())
            return kNotOwnTrash;
        from = drive->inFiles(name);
        info = drive->info();
        infoName = name + QStringLiteral(".trashinfo");
    }
    // Read before the move, since the recorded folder decides which target is taken.
    const std::optional<FolderIdentity> folder = recordedFolder(readInfo(info, QFile::encodeName(infoName)));
    const TargetFolder into = openTarget(QFileInfo(target).path(), folder);
    // Asked before isOpen(): a target refused for its link is not open either and would otherwise
    // be told as ELOOP.
    if (into.refused)
        return kNotItsFolder;
    if (!into.folder.isOpen())
        return into.folder.error();
    const int moved = NoReplaceMove::move(from, into.folder.inside(QFileInfo(target).fileName()), false);
    // The record goes only once the item is back, so a failed move can be tried again with it. A
    // failure to remove it is not reported, as the item has already returned.
    if (moved == 0)
        ::unlinkat(info, QFile::encodeName(infoName).constData(), 0);
    return moved;
}

// Lists the home Trash first, then both per-user places at the top of each root's mount. None is
// checked for existence; entriesWithInodes() finds nothing in a missing one.
QStringList filesFolders(const QStringList& roots)
{
    QStringList folders { homeTrash() + QStringLiteral("/files") };
    const MountTable mounts = MountTable::current();
    for (const QString& root : roots) {
        const std::optional<MountTable::Entry> mount = mounts.mountFor(root);
        if (!mount)
            continue;
        const QString top = topOf(mount->mountPoint);
        folders << top + QStringLiteral("/.Trash-") + uid() + QStringLiteral("/files")
                << top + QStringLiteral("/.Trash/") + uid() + QStringLiteral("/files");
    }
    // Two roots on one drive give the same folders, and listing those twice would put each match
    // into the hash twice.
    folders.removeDuplicates();
    return folders;
}

// Inode numbers repeat between file systems and hard links share one, so a number can come back
// with several paths.
QMultiHash<quint64, QString> trashedWithInodes(const QStringList& paths, const QSet<quint64>& inodes)
{
    QMultiHash<quint64, QString> found;
    if (inodes.isEmpty())
        return found;
    const QString home = homeTrash() + QStringLiteral("/files");
    for (const QString& files : filesFolders(paths)) {
        for (const auto& [inode, path] : entriesWithInodes(files, inodes)) {
            const QByteArray info
                = QFile::encodeName(QFileInfo(path).fileName() + QStringLiteral(".trashinfo"));
            // Only entries with a plain record file beside them count. In the home Trash the
            // record is looked up by its full path, on a drive through the open info folder of a
            // Trash that opened without error.
            if (files == home) {
                if (isPlainFile(AT_FDCWD, QFile::encodeName(infoPathFor(path))))
                    found.insert(inode, path);
                continue;
            }
            const std::optional<TrashFolders> drive = TrashFolders::holding(path);
            if (drive && drive->error() == 0 && isPlainFile(drive->info(), info))
                found.insert(inode, path);
        }
    }
    return found;
}

} // namespace vt::FreedesktopTrash
