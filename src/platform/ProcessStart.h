#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vt {

// What tells a running process from a later one given its freed number: the
// system's boot and the moment the process started in it. Linux hands a freed
// process number to a new process, so a number alone never tells that a
// process is the one that was seen.
namespace ProcessStart {

// "boot-id/start-ticks" of the process; none when it has ended or its entry
// cannot be read (another user's process on a system that hides them).
std::optional<QString> of(qint32 pid);

// The start ticks from the contents of a /proc/PID/stat file; none when they
// are not in that form. The process name may hold spaces and parentheses.
std::optional<quint64> ticksFromStat(const QByteArray& stat);

} // namespace ProcessStart
} // namespace vt
