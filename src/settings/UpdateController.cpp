#include "settings/UpdateController.h"

#include "platform/UserDefaults.h"
#include "settings/FeedFetch.h"
#include "settings/SettingsWords.h"
#include "settings/UpdateFeed.h"
#include "settings/UpdateSettings.h"

#include <QPointer>

#include <algorithm>
#include <memory>
#include <utility>

namespace vt {

namespace {

QString problemText(UpdateFeed::Outcome::Status status)
{
    switch (status) {
    case UpdateFeed::Outcome::Status::tooLarge:
        return SettingsWords::feedTooLarge();
    case UpdateFeed::Outcome::Status::badSignature:
        return SettingsWords::feedBadSignature();
    case UpdateFeed::Outcome::Status::noVersion:
        return SettingsWords::feedNoVersion();
    case UpdateFeed::Outcome::Status::notAFeed:
    case UpdateFeed::Outcome::Status::ok:
        break;
    }
    return SettingsWords::feedUnreadable();
}

} // namespace

UpdateController::UpdateController(const QUrl& feed, const QByteArray& publicKey, UserDefaults& defaults,
    Fetcher fetcher, std::function<QDateTime()> now, QObject* parent)
    : QObject(parent)
    , m_feed(feed)
    , m_publicKey(publicKey)
    , m_defaults(defaults)
    , m_fetcher(fetcher ? std::move(fetcher) : FeedFetch::fetcher())
    , m_now(now ? std::move(now) : [] { return QDateTime::currentDateTimeUtc(); })
{
    m_schedule.setSingleShot(true);
    connect(&m_schedule, &QTimer::timeout, this, [this] { check(false); });
}

UpdateController::~UpdateController() = default;

void UpdateController::startUpdater()
{
    m_started = true;
    reschedule();
}

bool UpdateController::automaticallyChecks() const
{
    return m_defaults.boolValue(UpdateSettings::kAutomaticallyChecksKey);
}

void UpdateController::setAutomaticallyChecks(bool on)
{
    m_defaults.set(UpdateSettings::kAutomaticallyChecksKey, on);
    reschedule();
}

void UpdateController::checkForUpdates()
{
    check(true);
}

qint64 UpdateController::delayUntilNextCheck(const std::optional<QDateTime>& lastCheck, const QDateTime& now)
{
    if (!lastCheck || !lastCheck->isValid())
        return 0;
    const qint64 since = lastCheck->secsTo(now);
    // A last check in the future means the clock was set back: check now.
    if (since < 0 || since >= kIntervalSeconds)
        return 0;
    return (kIntervalSeconds - since) * 1000;
}

void UpdateController::reschedule()
{
    m_schedule.stop();
    if (!m_started || !automaticallyChecks() || m_checking)
        return;
    std::optional<QDateTime> last;
    if (const auto stored = m_defaults.date(UpdateSettings::kLastCheckKey))
        last = stored->toDateTime();
    m_schedule.start(int(std::min<qint64>(delayUntilNextCheck(last, m_now()), kIntervalSeconds * 1000)));
}

void UpdateController::check(bool userInitiated)
{
    if (userInitiated)
        m_userWaiting = true;
    // One fetch at a time; a request during an automatic check gets that check's report.
    if (m_checking)
        return;
    m_checking = true;
    m_schedule.stop();
    QPointer<UpdateController> self(this);
    auto reply = [self](const QByteArray& body, const QString& problem) {
        if (self)
            self->finish(body, problem);
    };
    m_fetcher(m_feed, reply);
}

void UpdateController::finish(const QByteArray& body, const QString& problem)
{
    Report report;
    report.userInitiated = std::exchange(m_userWaiting, false);
    if (!problem.isEmpty()) {
        report.problem = problem;
    } else {
        const UpdateFeed::Outcome outcome = UpdateFeed::read(body, m_publicKey);
        if (outcome.status != UpdateFeed::Outcome::Status::ok) {
            report.problem = problemText(outcome.status);
        } else {
            report.version = outcome.version;
            report.kind = UpdateFeed::isNewer(outcome.version, currentVersion) ? Report::Kind::newer
                                                                               : Report::Kind::upToDate;
            m_defaults.set(UpdateSettings::kLastCheckKey, PlistDate::fromDateTime(m_now()));
        }
    }
    m_checking = false;
    reschedule();
    if (report.userInitiated || report.kind == Report::Kind::newer)
        Q_EMIT reported(report);
}

} // namespace vt
