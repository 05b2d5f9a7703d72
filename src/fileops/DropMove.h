#pragma once

#include "library/DropJob.h"

#include <QString>

#include <functional>
#include <optional>

namespace vt {

// Delivering one dragged-out file into the folder it was dropped on, for a
// drop job: move within a drive, copy across drives (Alt copies, Ctrl moves),
// a taken name answered Keep Both / Replace / Stop, a copy that takes its
// name only once it is complete. Never overwrites a file. Blocking: runs on
// the job's workers.
namespace DropMove {

// One step on disk: done, the name was taken, or failed with a reason.
struct Step {
    enum class Kind { done, taken, failed };
    Kind kind = Kind::done;
    QString reason;
    static Step ok() { return {}; }
    static Step failedWith(QString why) { return { Kind::failed, std::move(why) }; }
};

// What the delivery asks of the disk; the system's by default.
struct Disk {
    std::function<bool(const QString& path)> exists; // the entry itself, links not followed
    // The device of the file system holding the folder; none when unknown.
    std::function<std::optional<quint64>(const QString& folder)> device;
    // A rename that refuses a taken name (taken) within one file system.
    std::function<Step(const QString& from, const QString& to)> moveNoReplace;
    // A copy that appears under `to` only complete and never replaces a file there.
    std::function<Step(const QString& from, const QString& to)> copyComplete;
    std::function<Step(const QString& path)> remove;
    std::function<Step(const QString& path)> trash;
    // The file carries the immutable flag, so it cannot be moved or removed.
    std::function<bool(const QString& path)> locked;
    // Both paths name one file (same device and inode).
    std::function<bool(const QString& a, const QString& b)> sameEntry;
    std::function<double()> uptime;

    static Disk system();
};

// Where a delivery to `destination` would collide: the destination itself, or
// the source's name in the destination's folder; none when both are free.
std::optional<QString> clashName(const QString& source, const QString& destination, const Disk& disk);

// Moves or copies one file.
DropJob::Result transfer(
    const QString& source, const QString& destination, DropRule::Operation op, bool same, const Disk& disk);

// Move within a drive, copy across drives; Alt forces a copy, Ctrl a move.
DropRule::Operation operation(bool option, bool command, bool sameVolume);

// One file the receiver asked for, counted in the job.
DropJob::Result perform(DropJob& job, const QString& source, const QString& destination, const Disk& disk);
DropJob::Result perform(DropJob& job, const QString& source, const QString& destination);

// The reason texts.
QString notWhereItWas();

} // namespace DropMove
} // namespace vt
