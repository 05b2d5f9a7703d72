/*
 * Sends tagged lines to the system log and, while the echo flag is set, to stderr as well;
 * diagnostic lines go only to one replaceable sink.
 */
#include "platform/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <syslog.h>

namespace vt::Log {

namespace {
std::atomic<bool> g_echo { true };
std::once_flag g_openOnce;
std::mutex g_sinkLock;
std::function<void(const QString&)> g_sink;
} // namespace

void setEchoToStderr(bool echo)
{
    g_echo = echo;
}

void diagnostic(const QString& line)
{
    std::function<void(const QString&)> sink;
    {
        // Copied under the lock but called outside it, so a sink may itself replace the sink
        // without deadlock.
        std::lock_guard guard(g_sinkLock);
        sink = g_sink;
    }
    if (sink)
        sink(line);
}

void setDiagnosticSink(std::function<void(const QString& line)> sink)
{
    std::lock_guard guard(g_sinkLock);
    g_sink = std::move(sink);
}

void line(const QString& tag, const QString& text)
{
    const QByteArray bytes = (tag + QLatin1Char(' ') + text).toUtf8();
    std::call_once(g_openOnce, [] { openlog("vantorelle", LOG_PID, LOG_USER); });
    // Passing the text through "%s" keeps its percent signs literal.
    syslog(LOG_NOTICE, "%s", bytes.constData());
    if (g_echo) {
        std::fprintf(stderr, "%s\n", bytes.constData());
        std::fflush(stderr);
    }
}

} // namespace vt::Log
