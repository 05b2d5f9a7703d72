/*
 * Moves or copies a file to a free name and reports 0 or an errno. A move first tries the kernel's
 * exclusive rename; where the file system lacks it, a hard link or an empty placeholder claims the
 * name instead. Between drives the file is copied and then the source removed. A copy is filled
 * and flushed as an unnamed or hidden file and takes the target name only at the end. The public
 * functions fetch the table of system calls once and pass it down, so one operation uses the same
 * calls throughout.
 */
#include "platform/NoReplaceMove.h"

#include "platform/AttributeCopy.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <unistd.h>

namespace vt::NoReplaceMove {

namespace {

SysCalls calls()
{
    return CallTable::current<SysCalls>();
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QByteArray parentOf(const QByteArray& path)
{
    // "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".", so the result can be opened as a
    // folder in each case.
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

bool sameNative(const char* a, const char* b)
{
    struct stat sa { };
    struct stat sb { };
    // lstat does not follow links, so a symbolic link is not the same as its target, while two
    // hard links to one file are. A name that cannot be read is never the same as another.
    return ::lstat(a, &sa) == 0 && ::lstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Errors by which a file system says it cannot rename exclusively.
bool cannotRenameExclusively(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// Flushing a folder makes the names added to or removed from it last through a crash. It is a best
// effort: failures are not reported, as the change itself has already happened.
void syncFolder(const QByteArray& folder, const SysCalls& sys)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    sys.fsync(fd);
    ::close(fd);
}

// The name is ours while it is still the empty item we made (a folder's size
// is the file system's own business, so only its kind counts).
bool stillMine(const char* target, const struct stat& made)
{
    struct stat now { };
    if (::lstat(target, &now) != 0 || now.st_dev != made.st_dev || now.st_ino != made.st_ino)
        return false;
    return S_ISDIR(made.st_mode) ? S_ISDIR(now.st_mode) : now.st_size == 0;
}

// Claims the name by creating an empty item there, which fails with EEXIST when it is taken, and
// then renames the source over that item. The placeholder must be of the source's kind, since a
// folder can replace only an empty folder and a file cannot replace a folder.
int ontoPlaceholder(const char* from, const char* to, const SysCalls& sys)
{
    struct stat source { };
    if (::lstat(from, &source) != 0)
        return errno;
    const bool folder = S_ISDIR(source.st_mode);
    struct stat made { };
    if (folder) {
        if (::mkdir(to, 0700) != 0 || ::lstat(to, &made) != 0)
            return errno;
    } else {
        const int fd = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return errno;
        const int statted = ::fstat(fd, &made);
        // Kept before close, which may change errno.
        const int statError = errno;
        ::close(fd);
        if (statted != 0) {
            sys.unlink(to);
            return statError;
        }
    }
    // Checked again just before the rename, so an item that has since taken the placeholder's
    // name, or bytes written into it, are reported as a taken name and not replaced.
    if (!stillMine(to, made))
        return EEXIST;
    if (sys.rename(from, to) == 0)
        return 0;
    const int error = errno;
    // After a failed rename the placeholder is taken away, but only while it is still the empty
    // item made above.
    if (stillMine(to, made))
        folder ? ::rmdir(to) : sys.unlink(to);
    struct stat now { };
    // The refusal may have been about the placeholder itself, so the plain rename is tried once
    // more, provided the name is now seen to be free.
    if ((error == EEXIST || error == ENOTEMPTY || cannotRenameExclusively(error)) && ::lstat(to, &now) != 0
        && errno == ENOENT)
        return sys.rename(from, to) == 0 ? 0 : errno;
    return error;
}

// The file system refused renameat2's flag: a hard link refuses a taken name
// too; where links are missing, a placeholder stands in.
int withoutExclusiveRename(const char* from, const char* to, bool allowSameFileTarget, const SysCalls& sys)
{
    struct stat there { };
    // A taken name is settled before anything is created. Only ENOENT means free; another error
    // says nothing about the name and is returned.
    if (::lstat(to, &there) == 0) {
        if (allowSameFileTarget && sameNative(from, to))
            return sys.rename(from, to) == 0 ? 0 : errno;
        return EEXIST;
    }
    if (errno != ENOENT)
        return errno;
    struct stat source { };
    if (::lstat(from, &source) != 0)
        return errno;
    // Folders cannot be hard linked, so they go straight to the placeholder.
    if (!S_ISDIR(source.st_mode)) {
        if (sys.link(from, to) == 0) {
            // For a moment the file has both names. If the old one cannot be removed, the new one
            // is, so a failed move leaves the file where it was.
            if (sys.unlink(from) == 0)
                return 0;
            const int error = errno;
            sys.unlink(to);
            return error;
        }
        const int error = errno;
        // These errors would not be cured by a placeholder, and EXDEV has to reach move() to start
        // the copy. Others, such as EPERM from a file system without hard links, go on to the
        // placeholder.
        if (error == EEXIST || error == EXDEV || error == ENOENT || error == EACCES)
            return error;
    }
    return ontoPlaceholder(from, to, sys);
}

int sameDrive(const char* from, const char* to, bool allowSameFileTarget, const SysCalls& sys)
{
    // The kernel checks the name and renames in one step, so no other process can take the name in
    // between.
    if (sys.renameat2(from, to, RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (error == EEXIST) {
        // The name can be taken by the very item being moved, as when only the case of its letters
        // changes on a file system that ignores case. A plain rename is then allowed, if the
        // caller asked for it.
        if (allowSameFileTarget && sameNative(from, to))
            return sys.rename(from, to) == 0 ? 0 : errno;
        return EEXIST;
    }
    if (cannotRenameExclusively(error))
        return withoutExclusiveRename(from, to, allowSameFileTarget, sys);
    return error;
}

int copyBytes(int in, int out, const SysCalls& sys)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return 0;
        ssize_t written = 0;
        while (written < got) {
            // A write may take less than it was given: if 40000 of 65536 bytes go out, the next
            // round writes the remaining 25536 from where it stopped. An interrupted call is
            // repeated.
            const ssize_t now = sys.write(out, buffer + written, size_t(got - written));
            if (now < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            written += now;
        }
    }
}

QByteArray partialNameOf(const QByteArray& to)
{
    const qsizetype slash = to.lastIndexOf('/');
    // The folder is kept with its slash, so the hidden name lies beside the target and the final
    // rename stays on one file system.
    const QByteArray folder = slash < 0 ? QByteArray() : to.left(slash + 1);
    const QByteArray name = slash < 0 ? to : to.mid(slash + 1);
    // The random number is padded to eight digits: 48879 is "BEEF" and becomes "0000BEEF".
    const QByteArray hex = QByteArray::number(QRandomGenerator::global()->generate(), 16).toUpper();
    return folder + '.' + name + ".vantorelle-part-" + hex.rightJustified(8, '0');
}

// Errors by which a folder says it cannot hold a file without a name.
bool noUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Errors by which an unnamed file cannot be given its name here (no /proc).
bool noNamingOfUnnamed(int error)
{
    return error == ENOENT || error == EPERM || error == EOPNOTSUPP;
}

// Everything of the source into the open copy, then flushed: bytes, mode,
// extended attributes (which set the access lists after the mode), and last
// the times, which nothing may change after.
int fill(int in, int out, const struct stat& info, const SysCalls& sys)
{
    if (const int error = copyBytes(in, out, sys); error != 0)
        return error;
    ::fchmod(out, info.st_mode & 07777);
    AttributeCopy::copy(in, out);
    const struct timespec times[2] = { info.st_atim, info.st_mtim };
    ::futimens(out, times);
    // EINVAL means the file does not support flushing, which is no failure of the copy; other
    // errors are, as the bytes may not have reached the drive.
    if (sys.fsync(out) != 0 && errno != EINVAL)
        return errno;
    return 0;
}

// The regular file open as `in` copied to `target`, which the copy takes only
// when whole and flushed and never from another file; `copied` gets the copy's
// status. 0, or the errno of the failed step with nothing left behind.
int copyOpen(
    int in, const struct stat& info, const QByteArray& target, const SysCalls& sys, struct stat& copied)
{
    const QByteArray folder = parentOf(target);
    // A file without a name disappears when it is closed, so a failure before it is linked leaves
    // nothing to clean up.
    const int unnamed = sys.openTemporary(folder.constData(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        int error = fill(in, unnamed, info, sys);
        // Device and inode stay the same when the copy gets its name, so this status can later
        // tell whether the target is still this copy.
        if (error == 0 && ::fstat(unnamed, &copied) != 0)
            error = errno;
        // Linking refuses a taken name, so an item that appeared at the target during the copy
        // survives and EEXIST is returned.
        if (error == 0 && sys.linkTemporary(unnamed, target.constData()) != 0)
            error = errno;
        ::close(unnamed);
        if (error == 0) {
            syncFolder(folder, sys);
            return 0;
        }
        if (!noNamingOfUnnamed(error))
            return error;
        // The first attempt has read the source to its end; without going back to the start the
        // second copy would be empty.
        if (::lseek(in, 0, SEEK_SET) != 0)
            return errno;
    } else if (!noUnnamedFiles(errno)) {
        return errno;
    }
    // A hidden name stands until the copy is whole.
    const QByteArray partial = partialNameOf(target);
    // O_EXCL keeps the copy from writing into someone else's file, and mode 0600 keeps other users
    // out until fill() sets the source's mode.
    const int out = ::open(partial.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        return errno;
    int error = fill(in, out, info, sys);
    if (error == 0 && ::fstat(out, &copied) != 0)
        error = errno;
    ::close(out);
    // The same exclusive path as an ordinary move gives the copy its name. After a success the
    // hidden name is gone; after a failure it is removed below.
    if (error == 0)
        error = sameDrive(partial.constData(), target.constData(), false, sys);
    if (error != 0) {
        sys.unlink(partial.constData());
        return error;
    }
    syncFolder(folder, sys);
    return 0;
}

// The source opened for a copy, when it is a file of its own (`regular`) and
// `target` is free. 0 or an errno; `in` is -1 unless it was opened.
int openSource(const QByteArray& source, const QByteArray& target, struct stat& info, int& in, bool& regular)
{
    in = -1;
    regular = false;
    if (::lstat(source.constData(), &info) != 0)
        return errno;
    regular = S_ISREG(info.st_mode);
    // A folder, link or device is no error here: the result is 0 with `in` at -1, and the caller
    // picks the errno from `info`.
    if (!regular)
        return 0;
    struct stat there { };
    // This early look spares a long copy that could not be named anyway; the exclusive naming at
    // the end is what decides.
    if (::lstat(target.constData(), &there) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    in = ::open(source.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return errno;
    struct stat opened { };
    // The name may have come to mean another file between lstat and open, so both must show the
    // same device and inode; otherwise the file first seen counts as gone.
    if (::fstat(in, &opened) != 0 || opened.st_dev != info.st_dev || opened.st_ino != info.st_ino) {
        ::close(in);
        in = -1;
        return ENOENT;
    }
    // The status of the open file replaces the earlier one, so mode and times belong to the file
    // whose bytes are copied.
    info = opened;
    return 0;
}

} // namespace

bool sameFile(const QString& a, const QString& b)
{
    return sameNative(native(a).constData(), native(b).constData());
}

int move(const QString& from, const QString& to, bool allowSameFileTarget)
{
    if (from.isEmpty() || to.isEmpty())
        return EINVAL;
    const SysCalls sys = calls();
    const int error = sameDrive(native(from).constData(), native(to).constData(), allowSameFileTarget, sys);
    // EXDEV means the two names are not on one mounted file system, where a rename cannot work, so
    // the file is copied and the source deleted.
    if (error == EXDEV)
        return moveAcrossDrives(from, to);
    return error;
}

int copyComplete(const QString& from, const QString& to)
{
    const SysCalls sys = calls();
    const QByteArray target = native(to);
    struct stat info { };
    int in = -1;
    bool regular = false;
    if (const int error = openSource(native(from), target, info, in, regular); error != 0)
        return error;
    // Only regular files are copied: a folder gives EISDIR, and a symbolic link or other item
    // EINVAL.
    if (!regular)
        return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    struct stat copied { };
    const int error = copyOpen(in, info, target, sys, copied);
    ::close(in);
    return error;
}

int moveAcrossDrives(const QString& from, const QString& to)
{
    const SysCalls sys = calls();
    const QByteArray source = native(from);
    const QByteArray target = native(to);
    struct stat info { };
    int in = -1;
    bool regular = false;
    if (const int error = openSource(source, target, info, in, regular); error != 0)
        return error;
    // Other items are not carried across; the caller gets the rename's own error and the source is
    // untouched.
    if (!regular)
        return EXDEV;
    struct stat copied { };
    const int copiedError = copyOpen(in, info, target, sys, copied);
    ::close(in);
    // The source is removed only after the copy has its name, so a failed copy costs nothing but
    // time.
    if (copiedError != 0)
        return copiedError;
    const QByteArray sourceFolder = parentOf(source);
    syncFolder(sourceFolder, sys);
    if (sys.unlink(source.constData()) != 0) {
        // The source stays: take back the copy, so the file is in one place.
        const int error = errno;
        struct stat now { };
        // Only the copy made above is removed; an item that has replaced it at the target since
        // then has another device or inode and stays.
        if (::lstat(target.constData(), &now) == 0 && now.st_dev == copied.st_dev
            && now.st_ino == copied.st_ino)
            sys.unlink(target.constData());
        syncFolder(parentOf(target), sys);
        return error;
    }
    syncFolder(sourceFolder, sys);
    return 0;
}

QString partialName(const QString& target)
{
    // The name holds a fresh random number, so two calls for one target give different names.
    return QFile::decodeName(partialNameOf(native(target)));
}

SysCalls SysCalls::system()
{
    SysCalls s;
    // The callers read errno after a failure, so any replacement for one of these calls must set
    // it as the system does.
    s.renameat2 = [](const char* from, const char* to, unsigned flags) {
        return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
    };
    s.link = [](const char* from, const char* to) { return ::link(from, to); };
    s.rename = [](const char* from, const char* to) { return ::rename(from, to); };
    s.unlink = [](const char* path) { return ::unlink(path); };
    s.openTemporary = [](const char* folder, int flags, mode_t mode) { return ::open(folder, flags, mode); };
    s.linkTemporary = [](int fd, const char* to) {
        // For descriptor 7 this is "/proc/self/fd/7", a link to the open file. AT_SYMLINK_FOLLOW
        // makes linkat name the file behind it, not the link; without /proc it fails with ENOENT,
        // and copyOpen turns to a hidden name.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, to, AT_SYMLINK_FOLLOW);
    };
    s.write = [](int fd, const void* data, size_t size) { return ::write(fd, data, size); };
    s.fsync = [](int fd) { return ::fsync(fd); };
    return s;
}

} // namespace vt::NoReplaceMove
