/*
 * Runs a Python FUSE daemon over a backing folder and switches its mount between answering and
 * stalled. The switch is a flag file whose path the daemon is given: stall() makes it, and
 * resume() or the watchdog thread removes it. m_stalled, guarded by m_lock, tells the watchdog
 * whether it is still needed.
 */
#include "support/StallingFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace vt::test {
namespace {

bool mounted(const QString& mountPoint)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // The spaces make it match a whole field: /tmp/a/mount is not found in /tmp/a/mount2.
    const QByteArray wanted = ' ' + QFile::encodeName(mountPoint) + ' ';
    return table.readAll().contains(wanted);
}

} // namespace

StallingFolder::StallingFolder()
    : m_backing(m_root.file(QStringLiteral("backing")))
    , m_mount(m_root.file(QStringLiteral("mount")))
    , m_flag(m_root.file(QStringLiteral("stalled")))
{
    const QString script = QStringLiteral(VT_SOURCE_DIR "/tests/support/stalling-folder.py");
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse")) || findTool(QStringLiteral("fusermount")).isEmpty()) {
        m_unavailable = QStringLiteral("FUSE is not available here");
        return;
    }
    if (QProcess::execute(
            QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), QStringLiteral("import fuse") })
        != 0) {
        m_unavailable = QStringLiteral("python3-fuse is not installed");
        return;
    }
    QDir().mkpath(m_backing);
    QDir().mkpath(m_mount);
    m_daemon = std::make_unique<QProcess>();
    m_daemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon->start(QStringLiteral("/usr/bin/python3"), { script, m_backing, m_mount, m_flag });
    // A daemon that exits early ends the wait at once; asking again tells which of the two
    // happened.
    if (!waitUntil([&] { return mounted(m_mount) || m_daemon->state() == QProcess::NotRunning; })
        || !mounted(m_mount)) {
        m_unavailable = QStringLiteral("the stalling folder could not be mounted");
        m_daemon->kill();
        m_daemon->waitForFinished();
        m_daemon.reset();
    }
}

StallingFolder::~StallingFolder()
{
    // Comes before the early return and the unmount: a watchdog still joinable when its
    // std::thread is destroyed would terminate the process.
    resume();
    if (!m_daemon)
        return;
    // Lazily: a file the application still holds open must not keep the mount.
    QProcess::execute(QStringLiteral("fusermount"), { QStringLiteral("-u"), QStringLiteral("-z"), m_mount });
    if (!m_daemon->waitForFinished(30000)) {
        m_daemon->kill();
        m_daemon->waitForFinished();
    }
}

void StallingFolder::stall(std::chrono::seconds atMost)
{
    // Joins an earlier watchdog, since assigning to a joinable std::thread terminates the process.
    resume();
    QFile flag(m_flag);
    flag.open(QIODevice::WriteOnly);
    std::lock_guard guard(m_lock);
    m_stalled = true;
    m_watchdog = std::thread([this, atMost, path = QFile::encodeName(m_flag)] {
        std::unique_lock wait(m_lock);
        m_resumed.wait_for(wait, atMost, [this] { return !m_stalled; });
        m_stalled = false;
        ::unlink(path.constData());
    });
}

void StallingFolder::resume()
{
    {
        // The lock is released before the join below, because the watchdog needs it to wake up and
        // finish.
        std::lock_guard guard(m_lock);
        m_stalled = false;
    }
    m_resumed.notify_all();
    if (m_watchdog.joinable())
        m_watchdog.join();
    QFile::remove(m_flag);
}

} // namespace vt::test
