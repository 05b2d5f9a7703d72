/*
 * Reads a file or a folder tree into memory and writes such a tree to a new place. Reading reaches
 * everything inside a folder relative to open descriptors, with readFolder() calling itself for
 * each level. Writing takes a regular file's bytes from the first source that is set (link,
 * pieces, contents, deferred); a folder is made first, then its children, then it is flushed.
 * System errors leave as DocumentError holding the errno, after the descriptor is closed.
 */
#include "platform/FileWrapper.h"

#include "platform/DocumentError.h"
#include "platform/FilePackage.h"
#include "platform/PiecedWrite.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Some file systems cannot flush a folder and say so with EINVAL.
bool flushed(int fd, bool folder)
{
    return ::fsync(fd) == 0 || (folder && errno == EINVAL);
}

// Ends a file written in full: flushed, or only started on its way to the disk.
void finishFile(int fd, const QString& path, bool flush)
{
    if (!flush) {
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    } else if (::fsync(fd) != 0 && errno != EINVAL) {
        // Kept before close(), which may set errno anew.
        const int error = errno;
        ::close(fd);
        throw DocumentError::posix(error, path);
    }
    // Some file systems report a failed write only here; the descriptor is gone either way and is
    // not closed again.
    if (::close(fd) != 0)
        throw DocumentError::posix(errno, path);
}

void writeAll(const QString& path, const QByteArray& bytes, bool flush)
{
    // O_EXCL makes the call fail with EEXIST when anything has the name, even a dangling link, so
    // nothing is overwritten.
    const int fd
        = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        throw DocumentError::posix(errno, path);
    const char* data = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno, so EIO stands for it; going on would loop forever.
        if (written <= 0) {
            const int error = written < 0 ? errno : EIO;
            ::close(fd);
            throw DocumentError::posix(error, path);
        }
        // A write may take less than asked: 4 of 10 bytes leave 6 for the next round.
        data += written;
        left -= size_t(written);
    }
    finishFile(fd, path, flush);
}

void writePieces(const QString& path, const FileWrapper::Pieces& pieces, bool flush)
{
    const int fd
        = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        throw DocumentError::posix(errno, path);
    // pwrite takes the offset with each call and leaves the file position alone, so pieces may
    // come in any order.
    PiecedWrite writer(fd, ::pwrite);
    // Holds `writer` by reference, so a producer must not keep it past the pass.
    const FileWrapper::Put put
        = [&writer](quint64 at, const char* data, size_t size) { return writer.put(at, data, size); };
    bool done = false;
    try {
        done = pieces(put);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (!done) {
        ::close(fd);
        // A pass that stopped although no write failed has no errno of its own and is told as EIO.
        throw DocumentError::posix(writer.failure() != 0 ? writer.failure() : EIO, path);
    }
    finishFile(fd, path, flush);
}

// A second name for the file at `from`; false when the file system makes none here.
bool linked(const QString& from, const QString& path)
{
    // Without AT_SYMLINK_FOLLOW a symbolic link at `from` is itself given the second name. A taken
    // `path` also ends in false; the copy then tried by write() throws EEXIST.
    if (::linkat(AT_FDCWD, native(from).constData(), AT_FDCWD, native(path).constData(), 0) != 0)
        return false;
    // The link exists by now, so failing to open it only skips the early start of its write-out.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        ::close(fd);
    }
    return true;
}

// The folder open as `fd`, everything inside read relative to it.
FileWrapper readFolder(int fd)
{
    FileWrapper result = FileWrapper::folder();
    // closedir() closes the descriptor it was given, so the listing gets a duplicate and `fd`
    // stays open for the reads below and for the caller.
    const int listing = ::dup(fd);
    DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return result;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QString text = QFile::decodeName(name);
        struct stat info { };
        // Links are examined as links, so they match neither branch below, just as FIFOs and
        // devices do.
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // An unreadable entry is left out, as if it were not there.
        if (S_ISREG(info.st_mode)) {
            if (std::optional<QByteArray> bytes = FilePackage::readFileAt(fd, text, FileWrapper::fileLimit))
                result.children.insert(text, FileWrapper::file(std::move(*bytes)));
        } else if (S_ISDIR(info.st_mode)) {
            const int inner = FilePackage::openFolderAt(fd, text);
            if (inner < 0)
                continue;
            result.children.insert(text, readFolder(inner));
            ::close(inner);
        }
    }
    ::closedir(dir);
    return result;
}

} // namespace

// The pointer leads into `children` and holds only until that map is changed; null when there is
// no such name.
const FileWrapper* FileWrapper::child(const QString& name) const
{
    const auto it = children.constFind(name);
    return it == children.cend() ? nullptr : &*it;
}

FileWrapper FileWrapper::read(const QString& path)
{
    struct stat st { };
    if (::stat(native(path).constData(), &st) != 0)
        throw DocumentError::posix(errno, path);
    if (S_ISREG(st.st_mode)) {
        // The document itself may be reached through a link.
        const QString real = QFileInfo(path).canonicalFilePath();
        // Stands when the canonical path comes back empty, because the file went away after
        // stat().
        int error = ENOENT;
        std::optional<QByteArray> bytes
            = real.isEmpty() ? std::nullopt : FilePackage::readFile(real, fileLimit, &error);
        if (!bytes)
            throw DocumentError::posix(error, path);
        return file(std::move(*bytes));
    }
    if (!S_ISDIR(st.st_mode))
        throw DocumentError::file(DocumentError::readNoSuchFile, path);
    // Without the search right every entry would fail its fstatat() and be left out, and the
    // folder would pass for an empty one.
    if (::access(native(path).constData(), R_OK | X_OK) != 0)
        throw DocumentError::posix(errno, path);
    const int fd = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw DocumentError::posix(errno, path);
    FileWrapper result = readFolder(fd);
    ::close(fd);
    return result;
}

void FileWrapper::write(const QString& path) const
{
    if (!isFolder()) {
        if (!linkedFrom.isEmpty()) {
            // Returns before the copy, so a link that was made is never written again through the
            // shared inode.
            if (linked(linkedFrom, path))
                return;
            if (const std::optional<QByteArray> bytes = FilePackage::readFile(linkedFrom, fileLimit))
                writeAll(path, *bytes, flush);
            return;
        }
        if (pieces) {
            writePieces(path, pieces, flush);
            return;
        }
        if (!deferred) {
            writeAll(path, contents, flush);
            return;
        }
        if (const std::optional<QByteArray> bytes = deferred())
            writeAll(path, *bytes, flush);
        return;
    }
    // Fails with EEXIST on an existing folder, so two trees are never merged.
    if (::mkdir(native(path).constData(), 0755) != 0)
        throw DocumentError::posix(errno, path);
    // Each child follows its own flush flag, not this folder's.
    for (auto it = children.cbegin(); it != children.cend(); ++it)
        it->write(path + QLatin1Char('/') + it.key());
    // The names inside reach the disk before anything that names the folder.
    if (!flush)
        return;
    // For "a/b.txt" the order is: make a, write and flush b.txt, flush a. The name of the topmost
    // folder in its own parent is not flushed here.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw DocumentError::posix(errno, path);
    if (!flushed(fd, true)) {
        const int error = errno;
        ::close(fd);
        throw DocumentError::posix(error, path);
    }
    ::close(fd);
}

} // namespace vt
