#pragma once

#include <QDateTime>

#include <functional>

namespace vt {

// The clocks of a library's timing rules; tests install their own.
struct LibraryClock {
    static double systemUptime();
    static QDateTime systemNow();
    std::function<double()> uptime = &LibraryClock::systemUptime; // seconds since boot
    std::function<QDateTime()> now = &LibraryClock::systemNow;
};

} // namespace vt
