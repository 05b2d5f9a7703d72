#pragma once

#include <QString>

namespace vt {

// Where an item's file was, with its size and time, before it went to
// another drive, so that it can be recognised later.
struct MoveTrail {
    QString from;
    qint64 size = 0;
    double modified = 0;
    bool operator==(const MoveTrail&) const = default;
};

} // namespace vt
