#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace vt {

class UserDefaults;

// Looks for a newer version in the signed feed: on request, and about once a
// day while automatic checks are on. It only ever tells: it downloads nothing
// but the feed, installs nothing and runs nothing; on Linux the package
// manager updates the program. Main thread.
class UpdateController : public QObject {
    Q_OBJECT
public:
    // The body of the feed at the address, or what went wrong (empty: no problem).
    using Reply = std::function<void(const QByteArray& body, const QString& problem)>;
    using Fetcher = std::function<void(const QUrl& url, Reply reply)>;

    struct Report {
        enum class Kind { upToDate, newer, failed };
        Kind kind = Kind::failed;
        QString version; // the feed's version: with newer and upToDate
        QString problem; // with failed
        bool userInitiated = false;
    };

    static constexpr qint64 kIntervalSeconds = 24 * 60 * 60;

    // `publicKey` is the raw 32-byte key. Without a fetcher the feed is fetched
    // by a FeedFetch with its usual limits; without a clock the system's is read.
    UpdateController(const QUrl& feed, const QByteArray& publicKey, UserDefaults& defaults,
        Fetcher fetcher = {}, std::function<QDateTime()> now = {}, QObject* parent = nullptr);
    ~UpdateController() override;

    // Arms the automatic schedule: a check now when the last one is a day old
    // (or none was made), else when it will be.
    void startUpdater();

    bool automaticallyChecks() const;
    void setAutomaticallyChecks(bool on);

    // The check the user asked for: its report comes whatever it found.
    void checkForUpdates();
    bool isChecking() const { return m_checking; }

    // Milliseconds until the next automatic check: 0 when it is due.
    static qint64 delayUntilNextCheck(const std::optional<QDateTime>& lastCheck, const QDateTime& now);

    // The version this program is.
    QString currentVersion = QStringLiteral(VT_VERSION);

    QTimer& scheduleTimer() { return m_schedule; }

Q_SIGNALS:
    // Automatic checks report only a newer version.
    void reported(const vt::UpdateController::Report& report);

private:
    void check(bool userInitiated);
    void finish(const QByteArray& body, const QString& problem);
    void reschedule();

    const QUrl m_feed;
    const QByteArray m_publicKey;
    UserDefaults& m_defaults;
    Fetcher m_fetcher;
    std::function<QDateTime()> m_now;
    QTimer m_schedule;
    bool m_started = false;
    bool m_checking = false;
    bool m_userWaiting = false;
};

} // namespace vt
