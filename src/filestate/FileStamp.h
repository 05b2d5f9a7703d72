#pragma once

#include "library/Coding.h"

#include <cstddef>

namespace vt {

// The change stamp of a file as the catalog recorded it.
struct FileStamp {
    // Modification time in seconds since 1970-01-01 UTC, nanoseconds as the fraction.
    double modified = 0;
    qint64 size = 0;

    // A NaN time equals a NaN time, so a stamp always equals itself.
    bool operator==(const FileStamp& other) const;

    // "modified" (a real) and "size" (an integer), both required.
    PlistValue toPlist() const;
    static Decoded<FileStamp> fromPlist(const PlistValue& stored);
};

// Negative zero hashes as zero.
std::size_t qHash(const FileStamp& stamp, std::size_t seed = 0);

} // namespace vt
