#pragma once

#include <QtGlobal>

namespace vt {

// The cached answer of whether the file at an item's path is still the same
// photo, good for as long as the path keeps this file number.
struct SameFileVerdict {
    quint64 inode = 0;
    bool samePhoto = false;

    bool operator==(const SameFileVerdict&) const = default;
};

} // namespace vt
