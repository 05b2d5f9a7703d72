/*
 * Runs TimeZoneData::dailyCheck on a pooled thread and brings the result back to the main thread,
 * where the alerts due are shown. The launch, a 24-hour timer, a wake and direct calls all meet in
 * check(), where m_running lets one run through at a time. No list of pending alerts is kept: in
 * the background showAlertsWhenInFront only sets m_waiting, and becameActive asks the data again.
 * start() creates the timer and the event source once, as children of this object.
 */
#include "timezones/TimeZoneChecks.h"

#include "platform/MainDelivery.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemEvents.h"
#include "platform/UserDefaults.h"
#include "platform/WorkPool.h"
#include "timezones/RulesFolder.h"
#include "timezones/TimeZoneWords.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <ctime>

namespace vt {
namespace {

constexpr int kDaySeconds = 86400;

bool defaultIsActive()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

QString message(TimeZoneData::Alert alert)
{
    switch (alert) {
    case TimeZoneData::Alert::cantCheck:
        return TimeZoneWords::cantCheckMessage();
    case TimeZoneData::Alert::cantReadMacOS:
        return TimeZoneWords::cantReadSystemMessage();
    case TimeZoneData::Alert::cantCheckMap:
        return TimeZoneWords::cantCheckMapMessage();
    }
    return {};
}

} // namespace

TimeZoneChecks::TimeZoneChecks(TimeZoneData& data, Hooks hooks)
    : m_data(data)
    , m_hooks(std::move(hooks))
{
}

TimeZoneChecks::~TimeZoneChecks() = default;

bool TimeZoneChecks::isActive() const
{
    return m_hooks.isActive ? m_hooks.isActive() : defaultIsActive();
}

// A hook replaces both default sources: with one set, neither muteForSession nor the stored
// defaults have a say.
bool TimeZoneChecks::isMuted(TimeZoneData::Alert alert) const
{
    if (m_hooks.isMuted)
        return m_hooks.isMuted(alert);
    return m_mutedThisSession.contains(alert) || UserDefaults::shared().boolValue(suppressionKey(alert));
}

void TimeZoneChecks::showAlertsWhenInFront()
{
    QList<TimeZoneData::Alert> kept;
    for (const auto alert : m_data.alertsDue(QDateTime::currentDateTimeUtc())) {
        if (!isMuted(alert))
            kept << alert;
    }
    if (kept.isEmpty())
        return;
    if (!isActive()) {
        // One wait covers any number of checks made in the background. A second connection would
        // overwrite m_waitingConnection, and the first could no longer be disconnected.
        if (m_waiting)
            return;
        m_waiting = true;
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            m_waitingConnection = QObject::connect(
                app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState now) {
                    if (now == Qt::ApplicationActive)
                        becameActive();
                });
        }
        return;
    }
    const auto rules = m_data.rules();
    const auto rulesDate = rules ? rules->date() : std::nullopt;
    for (const auto alert : kept) {
        // The presenter returns only once its alert is dismissed, so the mutes may have changed
        // since the list was filtered.
        if (isMuted(alert))
            continue;
        if (!m_hooks.present)
            continue;
        m_hooks.present(AlertRequest { alert, kindName(alert), message(alert),
            TimeZoneData::text(alert, rulesDate), TimeZoneWords::ok() });
    }
}

QString TimeZoneChecks::kindName(TimeZoneData::Alert alert)
{
    switch (alert) {
    case TimeZoneData::Alert::cantCheck:
        return QStringLiteral("tzCantCheck");
    case TimeZoneData::Alert::cantReadMacOS:
        return QStringLiteral("tzCantReadMacOS");
    case TimeZoneData::Alert::cantCheckMap:
        return QStringLiteral("tzCantCheckMap");
    }
    return {};
}

QString TimeZoneChecks::suppressionKey(TimeZoneData::Alert alert)
{
    return QStringLiteral("VT.suppressRefusalResult.") + kindName(alert);
}

void TimeZoneChecks::muteForSession(TimeZoneData::Alert alert)
{
    m_mutedThisSession.insert(alert);
}

void TimeZoneChecks::unmuteSession()
{
    m_mutedThisSession.clear();
}

bool TimeZoneChecks::check(std::function<void(std::optional<TimeZoneData::CheckResult>)> done)
{
    if (m_running) {
        if (done)
            done(std::nullopt);
        return false;
    }
    m_running = true;
    TimeZoneData* target = &m_data;
    // This object may be destroyed during a check, so the worker carries a QPointer, looked at on
    // the main thread, and reaches the data by a pointer of its own. After destruction the result
    // is dropped and `done` is not called.
    QPointer<TimeZoneChecks> self(this);
    WorkPool::start([self, target, done = std::move(done)]() mutable {
        // Pooled threads are shared: give the thread back at the priority it had.
        QThread* thread = QThread::currentThread();
        const QThread::Priority before = thread->priority();
        thread->setPriority(QThread::LowPriority);
        const auto result = target->dailyCheck(QDateTime::currentDateTimeUtc());
        // setPriority does not accept InheritPriority, which a thread started with the default
        // reports; such a thread is set to normal instead.
        if (before != QThread::InheritPriority)
            thread->setPriority(before);
        else
            thread->setPriority(QThread::NormalPriority);
        MainDelivery::post([self, result, done = std::move(done)] {
            if (!self)
                return;
            // The alerts come before the flag falls: while a modal alert is up, a timer tick or a
            // wake is refused instead of starting another check. `done` then already sees
            // isRunning() false.
            self->showAlertsWhenInFront();
            self->m_running = false;
            if (done)
                done(result);
        });
    });
    return true;
}

void TimeZoneChecks::wokeUp(const QDateTime& now)
{
    const auto last = m_data.date(QStringLiteral("VT.tz.lastCheck"));
    // A check 86399 seconds old still counts; at 86400 a new one runs. dailyCheck stores the time
    // in the defaults, so it carries over from earlier launches.
    if (last && last->secsTo(now) < kDaySeconds)
        return;
    check();
}

void TimeZoneChecks::becameActive()
{
    if (!m_waiting)
        return;
    // The wait ends before the alerts are tried again: if isActive() still says no,
    // showAlertsWhenInFront can set up a new one.
    QObject::disconnect(m_waitingConnection);
    m_waiting = false;
    showAlertsWhenInFront();
}

void TimeZoneChecks::systemTimeZoneChanged()
{
    // The C library keeps the zone it read; make it read the new one.
    ::tzset();
    NotificationCenter::shared().post(TimeZoneData::changed, {}, &m_data);
}

void TimeZoneChecks::start()
{
    check();
    if (!m_timer) {
        m_timer = new QTimer(this);
        // 86400 * 1000 = 86400000 milliseconds, which fits an int.
        m_timer->setInterval(kDaySeconds * 1000);
        QObject::connect(m_timer, &QTimer::timeout, this, [this] { check(); });
        m_timer->start();
    }
    if (!m_events) {
        m_events = new SystemEvents(QStringLiteral("/etc/localtime"), this);
        QObject::connect(
            m_events, &SystemEvents::wokeUp, this, [this] { wokeUp(QDateTime::currentDateTimeUtc()); });
        QObject::connect(m_events, &SystemEvents::timeZoneChanged, this, [this] { systemTimeZoneChanged(); });
    }
}

} // namespace vt
