#pragma once

#include "timezones/TimeZoneData.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace vt {

// Runs the daily time-zone check at launch, every 24 hours, after a wake when
// the last check is a day old, and on request; one at a time. After each
// check the alerts due are handed to the application's alert presenter, but
// only while the application is active. A change of the system time zone is
// passed on as "VT.timeZoneDataChanged". Main thread only.
namespace TimeZoneChecks {

// One alert for the presenter to show modally, with the do-not-show-again
// choice of its kind.
struct AlertRequest {
    TimeZoneData::Alert alert = TimeZoneData::Alert::cantCheck;
    QString kind; // "tzCantCheck", "tzCantReadMacOS", "tzCantCheckMap"
    QString message;
    QString informativeText;
    QString button; // "OK"
};

struct Hooks {
    // Whether the application is the active one. Default: the GUI
    // application's state; no GUI application counts as not active.
    std::function<bool()> isActive;
    // Whether an alert's kind is muted. Default: muted for this session
    // (muteForSession) or "VT.suppressRefusalResult.<kind>" true in the
    // shared user defaults.
    std::function<bool(TimeZoneData::Alert)> isMuted;
    // Shows one alert and returns when it is dismissed, having applied the
    // user's do-not-show-again choice. Without a presenter nothing is shown;
    // the alerts stay readable through TimeZoneData::alertsDue.
    std::function<void(const AlertRequest&)> present;
};

void setHooks(Hooks hooks);
// The data the checks run on (the shared data unless a test sets another).
void setData(TimeZoneData* data);

// "tzCantCheck", "tzCantReadMacOS", "tzCantCheckMap".
QString kindName(TimeZoneData::Alert alert);
// "VT.suppressRefusalResult." + kindName.
QString suppressionKey(TimeZoneData::Alert alert);
// Mutes a kind until the application quits.
void muteForSession(TimeZoneData::Alert alert);
// Forgets every kind muted until quitting (Reset Warnings).
void unmuteSession();

// Called once when launching has finished.
void start();

// Runs one check now; `done` gets its result on the main thread after the
// alerts due were handed over. A check already running: false, and `done`
// gets nothing at once.
bool check(std::function<void(std::optional<TimeZoneData::CheckResult>)> done = {});
bool isRunning();

// The machine woke: a check when the last one is a day old or older, or none was made.
void wokeUp(const QDateTime& now);
// The application became active: alerts that waited are shown.
void becameActive();
// The system time zone changed.
void systemTimeZoneChanged();

} // namespace TimeZoneChecks
} // namespace vt
