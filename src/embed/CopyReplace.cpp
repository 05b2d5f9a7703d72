/*
 * Replaces files by finished copies in phases that each run over the whole list: prepare the
 * copies, sync them side by side, check and rename one after another, sync the folders, remove the
 * staging folders. A file that fails in one phase is left out of the next ones, while the others
 * go on. The error list, indexed like the swaps, carries that state from phase to phase. Each
 * blocking step runs under the stall watch, so what it uses is held by value or shared, as late
 * work may still touch it.
 */
#include "embed/CopyReplace.h"

#include "adding/StallWatch.h"
#include "embed/LabelEmbed.h"
#include "filestate/FileCalls.h"
#include "platform/AppTemp.h"
#include "platform/PathText.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <future>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <system_error>
#include <unistd.h>

namespace vt::CopyReplace {

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// Goes by the names under "user." alone. An attribute that cannot be read is skipped, but one that
// cannot be set on the copy throws, so the file is not replaced by a copy that lost it.
void copyUserAttributes(const QString& from, const QString& to)
{
    const QByteArray source = encoded(from);
    const QByteArray target = encoded(to);
    const ssize_t size = ::llistxattr(source.constData(), nullptr, 0);
    if (size <= 0)
        return;
    QByteArray names(size, '\0');
    const ssize_t got = ::llistxattr(source.constData(), names.data(), names.size());
    if (got <= 0)
        return;
    // The list is cut to what the second call returned, as it may have shrunk since its size was
    // asked. The empty piece behind the last zero byte fails the prefix test.
    for (const QByteArray& name : names.left(got).split('\0')) {
        if (!name.startsWith("user."))
            continue;
        const ssize_t length = ::lgetxattr(source.constData(), name.constData(), nullptr, 0);
        if (length < 0)
            continue;
        QByteArray value(length, '\0');
        const ssize_t read = ::lgetxattr(source.constData(), name.constData(), value.data(), value.size());
        if (read < 0)
            continue;
        if (::lsetxattr(target.constData(), name.constData(), value.constData(), size_t(read), 0) != 0)
            throw std::system_error(errno, std::generic_category(), "could not keep an extended attribute");
    }
}

void syncFile(const QString& path)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category());
    const int result = ::fsync(fd);
    // Saved at once, because close() may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (result != 0)
        throw std::system_error(error, std::generic_category());
}

std::atomic<std::uint64_t> folderSyncs = 0;

// A rename is lasting only once its folder is synced. The files are already in place by then, so a
// folder that cannot be opened or synced is passed over without an error.
void syncFolder(const QString& path)
{
    ++folderSyncs;
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Starts writing the file's data out without waiting, so that the syncs of
// several files that follow share the drive's work.
void startWriting(const QString& path)
{
    // A length of 0 means up to the file's end. Failures are ignored here, since the full sync
    // that follows reports them.
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
}

// A file put in place by another program has another inode, and one rewritten in place shows a new
// size or modification time, compared to the nanosecond.
bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Where a file's copy lies now, and the folder to remove afterwards, which stays empty when the
// copy was already on the right drive. Shared with the step that fills it, which may outlast the
// wait for it.
struct Staged {
    QString copy;
    QString staging;
};

bool stalled(const std::exception_ptr& error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const StallWatch::Stalled&) {
        return true;
    } catch (...) {
    }
    return false;
}

// One step of one file, watched for stalls; its error as replace() gives it, or none.
std::exception_ptr step(
    double stallLimit, const QString& shownPath, std::function<void(StallWatch::Token&)> work)
{
    // The specific errors are caught first and kept as they are, so an EmbedError thrown by
    // `beforeReplace` keeps its kind. Other standard exceptions become replaceFailed with their
    // text.
    try {
        StallWatch::run(stallLimit, std::move(work));
    } catch (const StallWatch::Stalled&) {
        return std::current_exception();
    } catch (const LabelEmbed::EmbedError&) {
        return std::current_exception();
    } catch (const std::exception& error) {
        return std::make_exception_ptr(LabelEmbed::EmbedError(
            LabelEmbed::EmbedError::Kind::replaceFailed, shownPath, QString::fromLocal8Bit(error.what())));
    }
    return nullptr;
}

} // namespace

// False also when either file cannot be examined; the copy is then staged as if the drives
// differed.
bool sameDevice(const QString& a, const QString& b)
{
    struct stat x { };
    struct stat y { };
    return ::stat(encoded(a).constData(), &x) == 0 && ::stat(encoded(b).constData(), &y) == 0
        && x.st_dev == y.st_dev;
}

std::uint64_t folderSyncCount()
{
    return folderSyncs.load();
}

std::vector<std::exception_ptr> replace(const std::vector<Swap>& swaps, const BeforeReplace& beforeReplace,
    double stallLimit, std::shared_ptr<const FileCalls> calls)
{
    std::vector<std::exception_ptr> errors(swaps.size());
    // Each file's copy on its own drive, and the folder it was staged in there.
    std::vector<std::shared_ptr<Staged>> staged;
    // No error yet means the file still takes part in the next phase.
    const auto pending = [&](std::size_t i) { return !errors[i]; };

    for (std::size_t i = 0; i < swaps.size(); ++i) {
        auto place = std::make_shared<Staged>();
        place->copy = swaps[i].copy;
        staged.push_back(place);
        // A rename cannot cross file systems, so the folder that holds the copy is compared with
        // the one that will receive it.
        const bool sameDrive
            = sameDevice(PathText::folderOf(swaps[i].copy), PathText::folderOf(swaps[i].path));
        errors[i] = step(
            stallLimit, swaps[i].shownPath, [swap = swaps[i], sameDrive, place](StallWatch::Token& token) {
                if (!sameDrive) {
                    const QString staging = AppTemp::stagingFolder(swap.path);
                    // Noted before the copying starts, so that the folder is removed even when the
                    // copying fails.
                    place->staging = staging;
                    const QString there = staging + QLatin1Char('/') + PathText::lastComponent(swap.path);
                    StallWatch::copy(swap.copy, there, token);
                    place->copy = there;
                }
                if (token.abandoned())
                    throw StallWatch::Stalled {};
                const QByteArray name = encoded(place->copy);
                // The mask keeps the permission and special bits and drops the file type: 0100644
                // becomes 0644.
                if (::chmod(name.constData(), swap.before.st_mode & 07777) != 0)
                    throw std::system_error(
                        errno, std::generic_category(), "could not keep the file's permissions");
                // The owner is kept where the user may give it; a failure leaves the writer's.
                if (::lchown(name.constData(), swap.before.st_uid, swap.before.st_gid) != 0)
                    (void)::lchown(name.constData(), uid_t(-1), swap.before.st_gid);
                // The attributes have to be taken before the rename, which removes the old file
                // from this path.
                copyUserAttributes(swap.path, place->copy);
                startWriting(place->copy);
            });
    }
    // The syncs run side by side, so that the drive commits them together.
    std::vector<std::future<std::exception_ptr>> syncs(swaps.size());
    for (std::size_t i = 0; i < swaps.size(); ++i)
        if (pending(i))
            syncs[i] = std::async(
                std::launch::async, [stallLimit, shownPath = swaps[i].shownPath, copy = staged[i]->copy] {
                    return step(stallLimit, shownPath, [copy](StallWatch::Token& token) {
                        syncFile(copy);
                        token.add(1);
                    });
                });
    // Results are collected only after all syncs have been started; waiting inside the loop above
    // would run them one by one. A file that failed earlier has no sync and keeps its error.
    for (std::size_t i = 0; i < swaps.size(); ++i)
        if (syncs[i].valid())
            errors[i] = syncs[i].get();
    std::vector<QString> folders;
    std::vector<std::size_t> renamed;
    for (std::size_t i = 0; i < swaps.size(); ++i) {
        if (!pending(i))
            continue;
        errors[i] = step(stallLimit, swaps[i].shownPath,
            [swap = swaps[i], copy = staged[i]->copy, beforeReplace, calls](StallWatch::Token& token) {
                // Called before the file is examined, so a change made during this call is noticed
                // too.
                if (beforeReplace)
                    beforeReplace(copy, swap.path);
                struct stat now { };
                if (::stat(encoded(swap.path).constData(), &now) != 0 || !sameFile(swap.before, now))
                    throw std::runtime_error("the file changed while it was being written");
                // Work given up on while a call was stuck comes back here late:
                // its file stays as it was, its item pending.
                if (token.abandoned() || (calls && calls->abandoned()))
                    throw StallWatch::Stalled {};
                // The rename swaps the name in one step: a program opening the path gets the old
                // file or the new one, never a part.
                if (::rename(encoded(copy).constData(), encoded(swap.path).constData()) != 0)
                    throw std::system_error(errno, std::generic_category());
            });
        if (pending(i)) {
            renamed.push_back(i);
            const QString folder = PathText::folderOf(swaps[i].path);
            if (std::find(folders.cbegin(), folders.cend(), folder) == folders.cend())
                folders.push_back(folder);
        }
    }
    for (const QString& folder : folders) {
        try {
            StallWatch::run(stallLimit, [folder](StallWatch::Token&) { syncFolder(folder); });
        } catch (...) {
            // The error goes to each file renamed into this folder. Those files have already been
            // replaced, so an error from here does not mean that the old file is still in place.
            const std::exception_ptr error = std::current_exception();
            for (std::size_t i : renamed)
                if (PathText::folderOf(swaps[i].path) == folder)
                    errors[i] = error;
        }
    }
    // The stall test comes first: work that was given up on may still be using its staging folder,
    // so that folder is neither looked up nor removed.
    for (std::size_t i = 0; i < swaps.size(); ++i)
        if (!stalled(errors[i]) && !staged[i]->staging.isEmpty())
            QDir(staged[i]->staging).removeRecursively();
    return errors;
}

} // namespace vt::CopyReplace
