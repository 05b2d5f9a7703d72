/*
 * Work handed to run either executes at once or joins a process-wide list, which becameActive
 * empties once Qt reports the application active. The list and the one connection live in
 * function-local statics shared by these functions, without a lock.
 */
#include "app/WhenActive.h"

#include "platform/MainDelivery.h"

#include <QGuiApplication>
#include <QWindow>

namespace vt::WhenActive {

namespace {

std::vector<std::function<void()>>& waiting()
{
    static std::vector<std::function<void()>> list;
    return list;
}

QMetaObject::Connection& observer()
{
    static QMetaObject::Connection connection;
    return connection;
}

// One short request for attention: the task bar entry flashes once.
void requestAttention()
{
    if (!qGuiApp)
        return;
    QWindow* window = QGuiApplication::focusWindow();
    if (!window) {
        for (QWindow* candidate : QGuiApplication::topLevelWindows()) {
            if (candidate->isVisible() && candidate->type() == Qt::Window) {
                window = candidate;
                break;
            }
        }
    }
    if (window)
        window->alert(1000);
}

} // namespace

bool applicationIsActive()
{
    return qGuiApp && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void run(const std::function<bool()>& isActive, std::function<void()> work)
{
    if (isActive && isActive()) {
        work();
        return;
    }
    waiting().push_back(std::move(work));
    requestAttention();
    // One connection serves the whole list: with three pieces held, the second and third find it
    // already made. Without qGuiApp nothing is connected and the work just stays held.
    if (!observer() && qGuiApp) {
        observer() = QObject::connect(
            qGuiApp, &QGuiApplication::applicationStateChanged, qGuiApp, [](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    becameActive();
            });
    }
}

void becameActive()
{
    if (observer()) {
        QObject::disconnect(observer());
        observer() = {};
    }
    // The list is emptied before anything runs, so work that calls run again fills a new list
    // instead of the one being walked.
    auto taken = std::exchange(waiting(), {});
    if (taken.empty())
        return;
    MainDelivery::post([taken = std::move(taken)] {
        for (const auto& work : taken)
            work();
    });
}

int waitingCount()
{
    return int(waiting().size());
}

bool isObserving()
{
    return bool(observer());
}

} // namespace vt::WhenActive
