#pragma once

#include <QString>

#include <mutex>

namespace vt {

// A running move of a catalog's files on disk, shared with its worker: the
// counts and the stop are read and written under its lock.
struct MoveWork {
    MoveWork(int total, QString what)
        : total(total)
        , what(std::move(what))
    {
    }
    MoveWork(const MoveWork&) = delete;
    MoveWork& operator=(const MoveWork&) = delete;
    int total = 0;
    QString what;
    mutable std::mutex lock;
    int done = 0;
    bool stop = false;
};

} // namespace vt
