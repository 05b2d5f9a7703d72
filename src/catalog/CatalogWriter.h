#pragma once

#include "catalog/CatalogBytes.h"
#include "catalog/CatalogStamp.h"
#include "catalog/CatalogWriteFiles.h"

#include <QDateTime>

#include <functional>
#include <optional>
#include <sys/types.h>
#include <tuple>

namespace vt {

// Writes a new state of a catalog into its existing package without replacing
// the package folder: new files go to temporary names and are renamed into
// place, the pictures before the catalog.plist that names them, the replaced
// catalog file can become the backup, and a catalog.plist changed by someone
// else is never overwritten. Only catalog.plist and the package folder are
// flushed: a picture lost to a crash is made again, and a flush of each would
// make a save of many pictures wait on the disk once per picture. Every name
// is taken relative to the package folder; a link in the place of
// "Thumbnails" or of a file is never followed.
namespace CatalogWriter {

inline constexpr const char* temporaryPrefix = ".vantorelle-saving-";
inline constexpr int leftoverAgeSeconds = 600;

// The bytes of catalog.plist; its size() may throw, before anything is
// written. A catalog that is made as it is handed out is never held whole:
// the comparison with the file in place and the write each take its pieces
// as they come.
using Encoder = CatalogBytes;

// The steps a test may act between (after the step named has finished).
enum class Step { leftoversRemoved, encoded, thumbnailsWritten, catalogFlushed, previousMade, renamed };

// The calls used by the writer, handed in where the catalog is wired; tests
// hand in ones that count or fail. Each behaves like the libc call (openat,
// renameat and linkat within one folder; linkIn is linkat of a path into a
// folder; write is pwrite): -1 with errno set on failure. They are called one
// at a time, though a catalog's pieces are made on several threads.
struct Calls {
    std::function<int(int folder, const char* name, int flags, mode_t mode)> open;
    std::function<ssize_t(int fd, const void* data, size_t size, off_t at)> write;
    std::function<int(int fd)> fsync;
    std::function<int(int fd)> close;
    std::function<int(int folder, const char* from, const char* to)> rename;
    std::function<int(int folder, const char* from, const char* to)> link;
    std::function<int(const char* from, int folder, const char* to)> linkIn;
    // Told after each step; may throw nothing.
    std::function<void(Step step)> reached;

    static Calls system();
    // The calls the system has in place of empty ones (`reached` is none of them).
    static constexpr auto members()
    {
        return std::tuple { &Calls::open, &Calls::write, &Calls::fsync, &Calls::close, &Calls::rename,
            &Calls::link, &Calls::linkIn };
    }
};

// An existing folder holding a file "catalog.plist".
bool canWriteInPlace(const QString& package);

// Throws CatalogChangedElsewhere when the job expects a stamp and the file's
// readable stamp differs from it.
void checkUnchanged(const CatalogWriteFiles& files, const QString& package);

// Removes ".vantorelle-saving-" entries of the package and of its
// "Thumbnails" folder (when that is a real folder) that are more than 600 s
// older than now (and those whose date cannot be read). Never fails.
void removeLeftovers(const QString& package, const QDateTime& now);

// The write itself, through `calls` (empty members are the system's). Throws
// DocumentError (file system failures, a missing package, a "Thumbnails" that
// is no real folder when pictures are to be written) or
// CatalogChangedElsewhere; the catalog.plist in place then is the one that was
// there before. The new file keeps the mode of the one it replaces, set-id
// bits left out. Returns the new catalog.plist's stamp, none when it cannot be
// read. Callers hold the catalog's write lock.
std::optional<CatalogStamp> writeInPlace(
    const CatalogWriteFiles& files, const QString& package, const Encoder& encode, const Calls& calls = {});

} // namespace CatalogWriter
} // namespace vt
