#pragma once

#include <QString>

namespace vt {

// The one move of a catalogued file on disk: tells the folder watcher that the
// application itself changes both paths, then moves without ever replacing
// another file (NoReplaceMove), across drives through a safe copy. Blocking;
// any thread.
namespace FileMove {

// 0 when the file is at `to`, else the errno of the failed step.
int move(const QString& from, const QString& to, bool allowSameFileTarget);

// The system's description of an errno.
QString describe(int error);

} // namespace FileMove
} // namespace vt
