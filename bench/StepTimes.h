#pragma once

// What the on-screen benchmarks share: waiting in the event loop for what the
// view shows, timing one step in milliseconds, and the figures printed of the
// steps.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace vt::bench {

// Runs the event loop until `condition` holds; false once `limitMs` passed.
inline bool waitFor(const std::function<bool()>& condition, int limitMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

inline double millisecondsOf(const QElapsedTimer& clock)
{
    return clock.nsecsElapsed() / 1e6;
}

// Milliseconds `work` takes.
inline double millisecondsOf(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return millisecondsOf(clock);
}

// The milliseconds `timed` gives for each element, one after another: the
// reference a view's figures are read beside.
template <class List, class Timed> std::vector<double> timesOfEach(const List& list, const Timed& timed)
{
    std::vector<double> times;
    for (const auto& element : list)
        times.push_back(timed(element));
    return times;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

inline double worst(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

} // namespace vt::bench
