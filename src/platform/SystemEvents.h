#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

namespace vt {

// Two system events the time-zone data follows: the machine woke from sleep
// (logind's PrepareForSleep(false) on the system bus, where there is one) and
// the system time zone changed (the file /etc/localtime, usually a link, was
// replaced or rewritten). Signals arrive on the thread of the object.
class SystemEvents : public QObject {
    Q_OBJECT

public:
    explicit SystemEvents(
        const QString& localtimePath = QStringLiteral("/etc/localtime"), QObject* parent = nullptr);

    // How often a change near the time-zone file was looked at.
    int localtimeChecks() const { return m_localtimeChecks; }

Q_SIGNALS:
    void wokeUp();
    void timeZoneChanged();

private Q_SLOTS:
    void prepareForSleep(bool goingToSleep);

private:
    void rewatch();
    void checkLocaltime();
    QString identity() const;

    QString m_path;
    QString m_identity;
    QFileSystemWatcher m_watcher;
    int m_localtimeChecks = 0;
};

} // namespace vt
