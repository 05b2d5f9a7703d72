#pragma once

#include "settings/UpdateController.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace vt {

class UserDefaults;

// The application's one entry to update checks. It makes the controller only
// when the build's update settings are usable; without them "Check for
// Updates…" says why it cannot check, and the automatic-check choice is only
// stored. Main thread.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    // An alert for the application to show: a message, its informative text and OK.
    struct Alert {
        QString message;
        QString informative;
    };

    static UpdateChecker& shared();
    // `fetcher` reaches the feed (tests hand in their own; none: HTTPS).
    explicit UpdateChecker(
        UserDefaults& defaults, UpdateController::Fetcher fetcher = {}, QObject* parent = nullptr);
    ~UpdateChecker() override;

    // Once, when launching has finished: makes the controller when the
    // settings are ready and starts its schedule. Later calls do nothing.
    void start();
    UpdateController* controller() const { return m_controller.get(); }

    // "Check for Updates…".
    void checkForUpdates();

    // The automatic-check state: the controller's, else the stored choice.
    bool automaticallyChecks() const;
    void setAutomaticallyChecks(bool on);

    // Shows an alert; set where the application is wired. Unset, nothing shows.
    std::function<void(const Alert&)> present;

    static Alert alertFor(const UpdateController::Report& report);

private:
    UserDefaults& m_defaults;
    UpdateController::Fetcher m_fetcher;
    std::unique_ptr<UpdateController> m_controller;
};

} // namespace vt
