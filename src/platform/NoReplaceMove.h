#pragma once

#include "platform/CallTable.h"

#include <QString>

#include <functional>
#include <sys/stat.h>
#include <sys/types.h>

namespace vt {

// Moves a file or folder to a new path without ever replacing what already has
// that name. On one file system: renameat2 with RENAME_NOREPLACE, else a hard
// link and unlink, else an empty placeholder of our own that the rename
// replaces (a small window where another program could take the name in
// between). Across file systems: copyComplete, then the source goes.
// Blocking; any thread.
namespace NoReplaceMove {

// 0 when the item is at `to`, else the errno of the step that failed (EEXIST
// when another item has the name, ENOENT when the source is gone).
// `allowSameFileTarget`: the item at `to` may be the source itself under a name
// that differs only in letter case on a case-insensitive file system.
int move(const QString& from, const QString& to, bool allowSameFileTarget);

// A copy that never replaces a file and appears under its name only when
// complete: bytes, mode, times and the extended attributes a move keeps
// (AttributeCopy: the user's own, access lists, and others where permitted),
// written without a name (O_TMPFILE) and linked into place, or where that is
// missing under a hidden partial name (partialName) that is renamed into
// place and removed on failure. The copy and its folder are flushed. Regular
// files only: a folder gives EISDIR, anything else EINVAL. The source stays.
int copyComplete(const QString& from, const QString& to);

// The move across file systems alone: copyComplete, then the source goes (a
// folder or anything but a regular file gives EXDEV). Both folders are
// flushed; a source that cannot be removed takes the copy back.
int moveAcrossDrives(const QString& from, const QString& to);

// The hidden name a copy takes until it is whole: "." + name +
// ".vantorelle-part-" + 8 upper-case hexadecimal digits, beside the target.
QString partialName(const QString& target);

// Both paths exist (not following links) and are one file.
bool sameFile(const QString& a, const QString& b);

// The calls used above, replaceable in tests to inject file-system behaviour or
// a crash. Each behaves like the libc call: -1 with errno set on failure.
struct SysCalls {
    std::function<int(const char* from, const char* to, unsigned flags)> renameat2;
    std::function<int(const char* from, const char* to)> link;
    std::function<int(const char* from, const char* to)> rename;
    std::function<int(const char* path)> unlink;
    std::function<int(const char* folder, int flags, mode_t mode)> openTemporary; // O_TMPFILE
    std::function<int(int fd, const char* to)> linkTemporary;
    std::function<ssize_t(int fd, const void* data, size_t size)> write;
    std::function<int(int fd)> fsync;

    static SysCalls system();
    static constexpr auto members()
    {
        return std::tuple { &SysCalls::renameat2, &SysCalls::link, &SysCalls::rename, &SysCalls::unlink,
            &SysCalls::openTemporary, &SysCalls::linkTemporary, &SysCalls::write, &SysCalls::fsync };
    }
};

// Overrides the calls for its lifetime (tests only). Calls left empty stay real.
using ScopedSysCalls = CallTable::Scoped<SysCalls>;

} // namespace NoReplaceMove
} // namespace vt
