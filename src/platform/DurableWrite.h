#pragma once

#include "platform/CallTable.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <sys/types.h>

namespace vt {

// Writes that survive a crash or power loss: the bytes go to a temporary name
// beside the target, are flushed, then renamed over it, and the folder is
// flushed. A reader sees the old file or the new one, never a mix.
namespace DurableWrite {

struct Options {
    // Temporary files start with this; a random suffix follows.
    QString temporaryPrefix = QStringLiteral(".vantorelle-part-");
    // Mode of the written file. When empty, an existing regular file keeps its
    // mode (set-id and sticky bits left out) and a new file gets 0644. Set
    // exactly (the umask does not apply).
    std::optional<mode_t> mode;
};

struct Result {
    bool ok = false;
    int error = 0; // errno of the step that failed
    QString message;
};

struct FolderResult {
    bool ok = false;
    // True when the two folders were swapped: the old tree is now at `from`
    // and the caller removes it. False after a plain rename onto a free name.
    bool exchanged = false;
    int error = 0;
    QString message;
};

// The target path itself is replaced: a symbolic link there becomes a regular
// file. On failure the temporary file is removed and the target is untouched,
// except when only the final folder flush fails (the new bytes are then in
// place; the result still reports the failure). A folder flush refused with
// EINVAL, as some file systems do, counts as done.
Result writeFile(const QString& target, const QByteArray& bytes, const Options& options = {});

// Flushes a folder's entries (names created, renamed or removed in it).
Result syncFolder(const QString& path);

// Puts the folder `from` in the place of `to` in one step. When `to` exists the
// two are exchanged (renameat2 with RENAME_EXCHANGE); a file system that cannot
// exchange reports EINVAL or ENOSYS and nothing moves. When `to` does not exist,
// `from` is renamed to it. Both parent folders are flushed afterwards.
FolderResult replaceFolder(const QString& from, const QString& to);

// The system calls used above, replaceable in tests to inject failures. Each
// behaves like the libc call: -1 with errno set on failure.
struct SysCalls {
    std::function<int(const char* path, int flags, mode_t mode)> open;
    std::function<ssize_t(int fd, const void* data, size_t size)> write;
    std::function<int(int fd, mode_t mode)> fchmod;
    std::function<int(int fd)> fsync;
    std::function<int(int fd)> close;
    std::function<int(const char* from, const char* to)> rename;
    std::function<int(const char* from, const char* to, unsigned flags)> renameat2;
    std::function<int(const char* path)> unlink;

    // The real calls.
    static SysCalls system();
    static constexpr auto members()
    {
        return std::tuple { &SysCalls::open, &SysCalls::write, &SysCalls::fchmod, &SysCalls::fsync,
            &SysCalls::close, &SysCalls::rename, &SysCalls::renameat2, &SysCalls::unlink };
    }
};

// The calls in force (the real ones unless a test overrides them).
SysCalls currentSysCalls();

// Overrides the calls for its lifetime (tests only; not nested across threads).
using ScopedSysCalls = CallTable::Scoped<SysCalls>;

} // namespace DurableWrite
} // namespace vt
