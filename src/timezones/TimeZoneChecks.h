#pragma once

#include "timezones/TimeZoneData.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QTimer;

namespace vt {

class SystemEvents;

// Runs the daily time-zone check at launch, every 24 hours, after a wake when
// the last check is a day old, and on request; one at a time. After each
// check the alerts due are handed to the application's alert presenter, but
// only while the application is active. A change of the system time zone is
// passed on as "VT.timeZoneDataChanged". The application owns one for the
// whole run; it keeps the kinds muted until quitting. Main thread only.
class TimeZoneChecks : public QObject {
public:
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

    // The checks run on `data`, which outlives them.
    explicit TimeZoneChecks(TimeZoneData& data, Hooks hooks = {});
    ~TimeZoneChecks() override;
    TimeZoneChecks(const TimeZoneChecks&) = delete;
    TimeZoneChecks& operator=(const TimeZoneChecks&) = delete;

    TimeZoneData& data() const { return m_data; }

    // "tzCantCheck", "tzCantReadMacOS", "tzCantCheckMap".
    static QString kindName(TimeZoneData::Alert alert);
    // "VT.suppressRefusalResult." + kindName.
    static QString suppressionKey(TimeZoneData::Alert alert);
    // Mutes a kind until the application quits.
    void muteForSession(TimeZoneData::Alert alert);
    // Forgets every kind muted until quitting (Reset Warnings).
    void unmuteSession();
    bool mutedForSession(TimeZoneData::Alert alert) const { return m_mutedThisSession.contains(alert); }

    // Called once when launching has finished.
    void start();

    // Runs one check now; `done` gets its result on the main thread after the
    // alerts due were handed over. A check already running: false, and `done`
    // gets nothing at once.
    bool check(std::function<void(std::optional<TimeZoneData::CheckResult>)> done = {});
    bool isRunning() const { return m_running; }

    // The machine woke: a check when the last one is a day old or older, or none was made.
    void wokeUp(const QDateTime& now);
    // The application became active: alerts that waited are shown.
    void becameActive();
    // The system time zone changed.
    void systemTimeZoneChanged();

private:
    bool isActive() const;
    bool isMuted(TimeZoneData::Alert alert) const;
    void showAlertsWhenInFront();

    TimeZoneData& m_data;
    Hooks m_hooks;
    QSet<TimeZoneData::Alert> m_mutedThisSession;
    QTimer* m_timer = nullptr;
    SystemEvents* m_events = nullptr;
    bool m_running = false;
    bool m_waiting = false;
    QMetaObject::Connection m_waitingConnection;
};

} // namespace vt
