#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace vt {

// One drive's adaptive limit of files worked on at once: it starts at one file,
// measures how many files per second the drive delivers, tries one more while
// the drive stays busy, keeps the extra file only when it pays, and halves the
// limit at once when a file fails or is slow. Times are uptime seconds.
struct DriveTuner {
    int maxLimit = 4;
    double slowFile = 30;
    double slowFloor = 10;
    double typical = 0;
    int limit = 1;
    std::vector<int> history = { 1 };
    std::optional<double> windowStart;
    int windowDone = 0;
    double windowSeconds = 0;
    double windowRunning = 0;
    std::map<int, double> rate;
    int hold = 0;
    double changedAt = 0;
    bool skipFirst = false;
    QStringList decisions;

    // A new lane's tuner.
    static DriveTuner fresh(int maxLimit, double slowFile, double slowFloor);

    // One file of the drive ended: whether it succeeded, how long it took, when it
    // ended, and the drive's in-flight count when it started (absent: `limit`).
    void finished(bool ok, double seconds, double at, std::optional<int> running);

private:
    void backOff(const QString& reason, double at);
    void measure(double seconds, double at, std::optional<int> running);
    void changeLimit(int to, double at);
    void restartWindow(double at);
};

} // namespace vt
