#pragma once

#include <QByteArray>

#include <optional>
#include <sys/stat.h>
#include <vector>

namespace vt {

// How a folder walk reads the disk: a folder's names with the type its listing
// gives, and an entry's own status. The system's reads list with getdents and
// read a status relative to the open folder; tests hand in their own to count
// the reads or to give no types, as some file systems do. Any thread.
class FolderReader {
public:
    // One name of a listing with the type the listing gave (DT_UNKNOWN when none).
    struct Name {
        QByteArray bytes;
        unsigned char type = 0;
    };
    struct Listing {
        std::vector<Name> names;
        // The errno that broke the listing off; 0 when it listed whole.
        int error = 0;
    };

    virtual ~FolderReader() = default;

    // The names of the folder open as `fd`, but those beginning with "."; `fd`
    // stays the caller's, its position untouched.
    virtual Listing list(int fd) const;
    // The status of `name` in the folder open as `fd` (a link is not followed,
    // nothing is mounted on the way); none when it cannot be read.
    virtual std::optional<struct statx> status(int fd, const QByteArray& name) const;

    static const FolderReader& system();
};

} // namespace vt
