#pragma once

#include <QString>

namespace vt {

// What renaming an item's file came to.
struct RenameOutcome {
    enum class Kind { renamed, collision, permissionDenied, failed, unchanged };
    Kind kind = Kind::unchanged;
    QString url; // renamed: the new path
    bool extensionChanged = false;
    QString text; // collision: the cleaned name; permissionDenied, failed: the message
    bool operator==(const RenameOutcome&) const = default;
};

} // namespace vt
