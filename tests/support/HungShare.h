#pragma once

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vt::test {

// A FUSE folder mounted as an sshfs share (tests/support/hangfs.py over a
// backing folder, to read and write), that the test makes stop answering as a
// hung share does:
// every call on it then waits in the kernel, beyond the reach of any signal,
// until the test lets it answer again. Needs /dev/fuse, python3-fuse and root;
// without them skipReason() says what is missing. Header-only: the script is
// found through the test's VT_SOURCE_DIR.
class HungShare {
public:
    HungShare()
    {
        if (!QFile::exists(QStringLiteral("/dev/fuse"))) {
            m_skip = QStringLiteral("/dev/fuse is missing here");
            return;
        }
        if (QProcess::execute(
                QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), QStringLiteral("import fuse") })
            != 0) {
            m_skip = QStringLiteral("python3-fuse is not installed");
            return;
        }
        QDir().mkpath(backing());
        QDir().mkpath(mountPoint());
        m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_daemon.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral(VT_SOURCE_DIR "/tests/support/hangfs.py"), backing(), switchPath(),
                mountPoint() });
        if (!m_daemon.waitForStarted(10000)
            || !waitUntil([this] { return isMounted() || m_daemon.state() == QProcess::NotRunning; })
            || !isMounted()) {
            m_skip = QStringLiteral("the FUSE folder could not be mounted (no permission to mount?)");
            return;
        }
    }

    ~HungShare()
    {
        answer();
        if (isMounted())
            QProcess::execute(QStringLiteral("umount"), { QStringLiteral("-l"), mountPoint() });
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    HungShare(const HungShare&) = delete;
    HungShare& operator=(const HungShare&) = delete;

    // Empty when the share is mounted.
    QString skipReason() const { return m_skip; }
    // Where the share's files are put, beside it, without going through it.
    QString backing() const { return m_folder.path() + QStringLiteral("/backing"); }
    QString mountPoint() const { return m_folder.path() + QStringLiteral("/share"); }

    // Every call waits; with `calls` (hangfs's names, such as "fsync"), only those.
    void hang(const QStringList& calls = {})
    {
        QFile file(switchPath());
        if (file.open(QIODevice::WriteOnly))
            file.write(calls.join(QLatin1Char('\n')).toUtf8());
    }
    void answer()
    {
        QFile::remove(switchPath());
        QFile::remove(heldPath());
    }
    bool isHung() const { return QFile::exists(switchPath()); }
    // A call has waited on the switch since the share last answered.
    bool heldACall() const { return QFile::exists(heldPath()); }

private:
    QString switchPath() const { return m_folder.path() + QStringLiteral("/hang"); }
    QString heldPath() const { return switchPath() + QStringLiteral(".held"); }

    bool isMounted() const
    {
        QFile table(QStringLiteral("/proc/self/mountinfo"));
        if (!table.open(QIODevice::ReadOnly))
            return false;
        const QByteArray point = ' ' + QFile::encodeName(mountPoint()) + ' ';
        return table.readAll().contains(point);
    }

    TempFolder m_folder;
    QProcess m_daemon;
    QString m_skip;
};

} // namespace vt::test
