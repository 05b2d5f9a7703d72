#include "platform/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <syslog.h>

namespace vt::Log {

namespace {
std::atomic<bool> g_echo { true };
std::once_flag g_openOnce;
} // namespace

void setEchoToStderr(bool echo)
{
    g_echo = echo;
}

void line(const QString& tag, const QString& text)
{
    const QByteArray bytes = (tag + QLatin1Char(' ') + text).toUtf8();
    std::call_once(g_openOnce, [] { openlog("vantorelle", LOG_PID, LOG_USER); });
    syslog(LOG_NOTICE, "%s", bytes.constData());
    if (g_echo) {
        std::fprintf(stderr, "%s\n", bytes.constData());
        std::fflush(stderr);
    }
}

} // namespace vt::Log
