#include "platform/BackgroundWatch.h"

#include "platform/SteadySeconds.h"

#include <QGuiApplication>

#include <cmath>

namespace vt {

BackgroundWatch::BackgroundWatch(
    std::function<void()> wentToBackground, QObject* parent, bool follow, std::function<double()> clock)
    : QObject(parent)
    , m_wentToBackground(std::move(wentToBackground))
    , m_clock(clock ? std::move(clock) : std::function<double()>(&SteadySeconds::now))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &BackgroundWatch::check);
    if (follow && qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &BackgroundWatch::stateChanged);
}

void BackgroundWatch::stateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive) {
        m_timer.stop();
        m_inactiveSince.reset();
        if (std::exchange(m_inBackground, false) && cameBack)
            cameBack();
        return;
    }
    if (m_inactiveSince)
        return;
    m_inactiveSince = m_clock();
    m_timer.start(int(std::ceil(kGraceSeconds * 1000)));
}

void BackgroundWatch::check()
{
    if (!m_inactiveSince || m_inBackground)
        return;
    const double left = *m_inactiveSince + kGraceSeconds - m_clock();
    if (left > 0) {
        m_timer.start(std::max(1, int(std::ceil(left * 1000))));
        return;
    }
    m_inBackground = true;
    if (m_wentToBackground)
        m_wentToBackground();
}

} // namespace vt
