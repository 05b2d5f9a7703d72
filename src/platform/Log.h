#pragma once

#include <QString>

#include <functional>

namespace vt {

// Diagnostic lines: one line each on stderr and in the system log, beginning
// with a tag such as "VT-ERROR". The application has no log levels of its own.
namespace Log {

void line(const QString& tag, const QString& text);

// Lines of the diagnostic log, each beginning with its tag (per-pass summaries
// such as "VT-DETAILS …"): composed for whoever listens and discarded
// otherwise; nothing reaches the system log.
void diagnostic(const QString& line);
// Receives every diagnostic line; an empty sink discards them.
void setDiagnosticSink(std::function<void(const QString& line)> sink);

// Keeps lines off stderr (tests that expect failures turn this off).
void setEchoToStderr(bool echo);

} // namespace Log
} // namespace vt
