/*
 * Adjusts one drive's limit as its files end. finished() sends failed and clearly slow files to
 * backOff() and the rest to measure(), which gathers a window of files and compares its rate with
 * the one remembered for the next lower limit. Limit changes go through changeLimit(), which also
 * empties the window. The tuner takes no lock, so its caller must keep calls apart.
 */
#include "metadata/DriveTuner.h"

#include <algorithm>

namespace vt {

DriveTuner DriveTuner::fresh(int maxLimit, double slowFile, double slowFloor)
{
    DriveTuner tuner;
    tuner.maxLimit = maxLimit;
    tuner.slowFile = slowFile;
    tuner.slowFloor = slowFloor;
    return tuner;
}

void DriveTuner::finished(bool ok, double seconds, double at, std::optional<int> running)
{
    const double s = seconds;
    const double t = typical;
    const auto blend = [&] { typical = t == 0 ? s : 0.2 * s + 0.8 * t; };
    // t was copied before blending, so the text quotes the usual time without this file.
    const auto slowReason = [&] {
        return QString::asprintf(
            "a file took %.1f s (usually %.1f s) \u2014 the drive is slow to answer", s, t);
    };
    if (!ok) {
        backOff(QStringLiteral("a file failed"), at);
    } else if (s > slowFile) {
        blend();
        backOff(slowReason(), at);
    } else if (t > 0 && s > 4 * t) {
        // With a usual time of 2 s, a 9 s file raises it to 3.4 s; below a floor of 10 s it is
        // still measured.
        typical = 0.2 * s + 0.8 * t;
        if (s > slowFloor)
            backOff(slowReason(), at);
        else
            measure(s, at, running);
    } else {
        blend();
        measure(s, at, running);
    }
}

void DriveTuner::backOff(const QString& reason, double at)
{
    const int from = limit;
    if (from == 1) {
        hold = 6;
        return;
    }
    // Integer division takes 4 to 2 and 3 to 1.
    const int to = from > 1 ? from / 2 : 1;
    decisions << QString::asprintf("%d \u2192 %d: ", from, to) + reason;
    if (to != from) {
        changeLimit(to, at);
        skipFirst = true;
    }
    hold = 6;
}

void DriveTuner::measure(double seconds, double at, std::optional<int> running)
{
    // A file that started under another limit, and the first one after a change,
    // say nothing about the current limit.
    if (at - seconds < changedAt) {
        restartWindow(at);
        return;
    }
    if (skipFirst) {
        skipFirst = false;
        restartWindow(at);
        return;
    }
    windowDone += 1;
    windowSeconds += seconds;
    windowRunning += running.value_or(limit);
    // At limit 1 a window needs three files, at limit 4 it needs six.
    if (windowDone < std::max(limit + 2, 3) || windowSeconds <= 0)
        return;

    const double averageInFlight = windowRunning / windowDone;
    // Four files of 2 s, each started with two in flight, give 8 / 8 = 1 file per second.
    const double measured = windowRunning / windowSeconds;
    restartWindow(at);
    const int from = limit;
    const auto stored = rate.find(from);
    const double now = stored == rate.end() ? measured : 0.5 * stored->second + 0.5 * measured;
    rate[from] = now;
    // Windows during a hold still refresh the rate but leave the limit alone.
    if (hold > 0) {
        hold -= 1;
        return;
    }
    const auto below = rate.find(from - 1);
    // An extra file must gain about 5 %: with 1.00 files/s at limit 1 and 1.04 at limit 2, 1.05 >
    // 1.04 steps back to 1.
    if (below != rate.end() && 1.05 * below->second > now) {
        decisions << QString::asprintf(
            "%d \u2192 %d: %.2f files/s at %d, %.2f at %d \u2014 no faster with one more", from, from - 1,
            now, from, below->second, from - 1);
        changeLimit(from - 1, at);
        skipFirst = true;
        hold = 8;
        return;
    }
    // The limit rises only when it was really used: at limit 3 the average in flight must reach
    // 2.5.
    if (averageInFlight >= limit - 0.5 && limit < maxLimit) {
        if (below != rate.end())
            decisions << QString::asprintf("%d \u2192 %d: %.2f files/s at %d, %.2f at %d \u2014 faster", from,
                from + 1, now, from, below->second, from - 1);
        else
            decisions << QString::asprintf(
                "%d \u2192 %d: %.2f files/s at %d \u2014 try one more", from, from + 1, now, from);
        changeLimit(from + 1, at);
        skipFirst = true;
    }
}

void DriveTuner::changeLimit(int to, double at)
{
    limit = to;
    history.push_back(to);
    changedAt = at;
    restartWindow(at);
}

void DriveTuner::restartWindow(double at)
{
    windowStart = at;
    windowDone = 0;
    windowSeconds = 0;
    windowRunning = 0;
}

} // namespace vt
