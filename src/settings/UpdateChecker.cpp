#include "settings/UpdateChecker.h"

#include "platform/UserDefaults.h"
#include "settings/SettingsWords.h"
#include "settings/UpdateSettings.h"

namespace vt {

UpdateChecker& UpdateChecker::shared()
{
    static UpdateChecker* checker = new UpdateChecker(UserDefaults::shared());
    return *checker;
}

UpdateChecker::UpdateChecker(UserDefaults& defaults, UpdateController::Fetcher fetcher, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_fetcher(std::move(fetcher))
{
}

UpdateChecker::~UpdateChecker() = default;

void UpdateChecker::start()
{
    if (m_controller)
        return;
    const QVariantMap info = UpdateSettings::information(m_defaults);
    if (!UpdateSettings::isReady(info))
        return;
    const QUrl feed(info.value(UpdateSettings::kFeedURLKey).toString(), QUrl::StrictMode);
    const QByteArray key
        = QByteArray::fromBase64(info.value(UpdateSettings::kPublicKeyKey).toString().toLatin1());
    m_controller = std::make_unique<UpdateController>(feed, key, m_defaults, m_fetcher);
    connect(m_controller.get(), &UpdateController::reported, this,
        [this](const UpdateController::Report& report) {
            if (present)
                present(alertFor(report));
        });
    m_controller->startUpdater();
}

void UpdateChecker::checkForUpdates()
{
    if (m_controller) {
        m_controller->checkForUpdates();
        return;
    }
    if (present)
        present({ SettingsWords::cannotCheckMessage(), SettingsWords::cannotCheckInformative() });
}

bool UpdateChecker::automaticallyChecks() const
{
    if (m_controller)
        return m_controller->automaticallyChecks();
    return m_defaults.boolValue(UpdateSettings::kAutomaticallyChecksKey);
}

void UpdateChecker::setAutomaticallyChecks(bool on)
{
    if (m_controller)
        m_controller->setAutomaticallyChecks(on);
    else
        m_defaults.set(UpdateSettings::kAutomaticallyChecksKey, on);
}

UpdateChecker::Alert UpdateChecker::alertFor(const UpdateController::Report& report)
{
    switch (report.kind) {
    case UpdateController::Report::Kind::newer:
        return { SettingsWords::newerMessage(report.version),
            SettingsWords::newerInformative(QStringLiteral(VT_VERSION)) };
    case UpdateController::Report::Kind::upToDate:
        return { SettingsWords::upToDateMessage(),
            SettingsWords::upToDateInformative(QStringLiteral(VT_VERSION)) };
    case UpdateController::Report::Kind::failed:
        break;
    }
    return { SettingsWords::checkFailedMessage(), SettingsWords::checkFailedInformative(report.problem) };
}

} // namespace vt
