#pragma once

#include <QString>

namespace vt {

// Diagnostic lines: one line each on stderr and in the system log, beginning
// with a tag such as "VT-ERROR". The application has no log levels of its own.
namespace Log {

void line(const QString& tag, const QString& text);

// Keeps lines off stderr (tests that expect failures turn this off).
void setEchoToStderr(bool echo);

} // namespace Log
} // namespace vt
