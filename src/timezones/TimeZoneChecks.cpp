#include "timezones/TimeZoneChecks.h"

#include "platform/MainDelivery.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemEvents.h"
#include "platform/UserDefaults.h"
#include "timezones/RulesFolder.h"
#include "timezones/TimeZoneWords.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <ctime>

namespace vt::TimeZoneChecks {
namespace {

constexpr int kDaySeconds = 86400;

struct State {
    Hooks hooks;
    TimeZoneData* data = nullptr;
    QSet<TimeZoneData::Alert> mutedThisSession;
    QTimer* timer = nullptr;
    SystemEvents* events = nullptr;
    bool running = false;
    bool waiting = false;
    QMetaObject::Connection waitingConnection;
};

State& state()
{
    static State s;
    return s;
}

TimeZoneData& data()
{
    return state().data ? *state().data : TimeZoneData::shared();
}

bool defaultIsActive()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool isActive()
{
    return state().hooks.isActive ? state().hooks.isActive() : defaultIsActive();
}

bool isMuted(TimeZoneData::Alert alert)
{
    if (state().hooks.isMuted)
        return state().hooks.isMuted(alert);
    return state().mutedThisSession.contains(alert)
        || UserDefaults::shared().boolValue(suppressionKey(alert));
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

void showAlertsWhenInFront()
{
    State& s = state();
    QList<TimeZoneData::Alert> kept;
    for (const auto alert : data().alertsDue(QDateTime::currentDateTimeUtc())) {
        if (!isMuted(alert))
            kept << alert;
    }
    if (kept.isEmpty())
        return;
    if (!isActive()) {
        if (s.waiting)
            return;
        s.waiting = true;
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            s.waitingConnection = QObject::connect(
                app, &QGuiApplication::applicationStateChanged, app, [](Qt::ApplicationState now) {
                    if (now == Qt::ApplicationActive)
                        becameActive();
                });
        }
        return;
    }
    const auto rules = data().rules();
    const auto rulesDate = rules ? rules->date() : std::nullopt;
    for (const auto alert : kept) {
        if (isMuted(alert))
            continue;
        if (!s.hooks.present)
            continue;
        s.hooks.present(AlertRequest { alert, kindName(alert), message(alert),
            TimeZoneData::text(alert, rulesDate), TimeZoneWords::ok() });
    }
}

} // namespace

void setHooks(Hooks hooks)
{
    state().hooks = std::move(hooks);
}

void setData(TimeZoneData* data)
{
    state().data = data;
}

QString kindName(TimeZoneData::Alert alert)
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

QString suppressionKey(TimeZoneData::Alert alert)
{
    return QStringLiteral("VT.suppressRefusalResult.") + kindName(alert);
}

void muteForSession(TimeZoneData::Alert alert)
{
    state().mutedThisSession.insert(alert);
}

void unmuteSession()
{
    state().mutedThisSession.clear();
}

bool isRunning()
{
    return state().running;
}

bool check(std::function<void(std::optional<TimeZoneData::CheckResult>)> done)
{
    State& s = state();
    if (s.running) {
        if (done)
            done(std::nullopt);
        return false;
    }
    s.running = true;
    TimeZoneData* target = &data();
    QThreadPool::globalInstance()->start([target, done = std::move(done)]() mutable {
        // Pooled threads are shared: give the thread back at the priority it had.
        QThread* thread = QThread::currentThread();
        const QThread::Priority before = thread->priority();
        thread->setPriority(QThread::LowPriority);
        const auto result = target->dailyCheck(QDateTime::currentDateTimeUtc());
        if (before != QThread::InheritPriority)
            thread->setPriority(before);
        else
            thread->setPriority(QThread::NormalPriority);
        MainDelivery::post([result, done = std::move(done)] {
            showAlertsWhenInFront();
            state().running = false;
            if (done)
                done(result);
        });
    });
    return true;
}

void wokeUp(const QDateTime& now)
{
    const auto last = data().date(QStringLiteral("VT.tz.lastCheck"));
    if (last && last->secsTo(now) < kDaySeconds)
        return;
    check();
}

void becameActive()
{
    State& s = state();
    if (!s.waiting)
        return;
    QObject::disconnect(s.waitingConnection);
    s.waiting = false;
    showAlertsWhenInFront();
}

void systemTimeZoneChanged()
{
    // The C library keeps the zone it read; make it read the new one.
    ::tzset();
    NotificationCenter::shared().post(TimeZoneData::changed, {}, &data());
}

void start()
{
    State& s = state();
    check();
    if (!s.timer) {
        s.timer = new QTimer(QCoreApplication::instance());
        s.timer->setInterval(kDaySeconds * 1000);
        QObject::connect(s.timer, &QTimer::timeout, [] { check(); });
        s.timer->start();
    }
    if (!s.events) {
        s.events = new SystemEvents(QStringLiteral("/etc/localtime"), QCoreApplication::instance());
        QObject::connect(s.events, &SystemEvents::wokeUp, [] { wokeUp(QDateTime::currentDateTimeUtc()); });
        QObject::connect(s.events, &SystemEvents::timeZoneChanged, [] { systemTimeZoneChanged(); });
    }
}

} // namespace vt::TimeZoneChecks
