#pragma once

#include "platform/Coding.h"

#include <QSet>
#include <QString>

#include <cstddef>
#include <optional>

struct statx;

namespace vt {

// The change stamp of a file as the catalog recorded it.
struct FileStamp {
    // Modification time in seconds since 1970-01-01 UTC, nanoseconds as the fraction.
    double modified = 0;
    qint64 size = 0;

    // A NaN time equals a NaN time, so a stamp always equals itself.
    bool operator==(const FileStamp& other) const;

    // The stamp of the path itself (a final link not followed); none when it
    // cannot be examined. Touches the drive.
    static std::optional<FileStamp> of(const QString& path);
    // The same from a statx made with STATX_SIZE and STATX_MTIME asked.
    static FileStamp of(const struct statx& info);

    // Called on the recorded stamp with the file's current one: whether the file
    // counts as changed. A time earlier than recorded never does; on a drive that
    // keeps local times a shift of whole hours (daylight saving, a trip) does not.
    bool differs(const FileStamp& current, bool localTimeDisk) const;

    // File systems whose volumes record local times.
    static const QSet<QString>& localTimeFileSystems();

    // "modified" (a real) and "size" (an integer), both required.
    PlistValue toPlist() const;
    static Decoded<FileStamp> fromPlist(const PlistValue& stored);
};

// Negative zero hashes as zero.
std::size_t qHash(const FileStamp& stamp, std::size_t seed = 0);

} // namespace vt
