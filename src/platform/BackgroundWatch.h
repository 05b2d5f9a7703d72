#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace vt {

// Tells when the application has gone to the background: out of the active
// state for longer than the focus takes to pass between its own windows. On
// Wayland the focus leaves the old window before a newly mapped one gets it,
// so the application is briefly inactive whenever it shows a window. Main
// thread.
class BackgroundWatch : public QObject {
    Q_OBJECT
public:
    static constexpr double kGraceSeconds = 1.0;

    // `wentToBackground` runs once each time the application, after a change of
    // its state, stays out of the active state for the grace; `cameBack`, when
    // set, each time it is active again after that. Follows the application's
    // state changes unless `follow` is false (tests then tell it the state);
    // `clock` gives steady seconds.
    BackgroundWatch(std::function<void()> wentToBackground, QObject* parent = nullptr, bool follow = true,
        std::function<double()> clock = {});

    std::function<void()> cameBack;

    void stateChanged(Qt::ApplicationState state);
    // Decides once the grace may have passed: the timer's slot, called by tests too.
    void check();
    bool inBackground() const { return m_inBackground; }
    bool waiting() const { return m_inactiveSince.has_value() && !m_inBackground; }

private:
    std::function<void()> m_wentToBackground;
    std::function<double()> m_clock;
    std::optional<double> m_inactiveSince;
    bool m_inBackground = false;
    QTimer m_timer;
};

} // namespace vt
