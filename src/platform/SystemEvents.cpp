/*
 * Turns file-system notices and a D-Bus signal into two Qt signals. A notice about the file or its
 * folder leads to checkLocaltime, which renews the watches and compares a fingerprint of the path
 * with the stored one. Changes to other entries in the folder leave the fingerprint alone and so
 * emit nothing.
 */
#include "platform/SystemEvents.h"

#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace vt {

SystemEvents::SystemEvents(const QString& localtimePath, QObject* parent)
    : QObject(parent)
    , m_path(localtimePath)
{
    // Taken before the watches start, so a change in between still differs at the next notice.
    m_identity = identity();
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &SystemEvents::checkLocaltime);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &SystemEvents::checkLocaltime);
    rewatch();

    QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected())
        bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
            SLOT(prepareForSleep(bool)));
}

void SystemEvents::prepareForSleep(bool goingToSleep)
{
    if (!goingToSleep)
        Q_EMIT wokeUp();
}

// The folder is watched too: replacing the link renames a new entry over it,
// which ends a watch on the old file.
void SystemEvents::rewatch()
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!m_watcher.directories().contains(folder))
        m_watcher.addPath(folder);
    // exists() follows links and is false for a dangling one, hence the second test. A missing
    // path is left out; the folder's watch leads back here once it appears.
    if (!m_watcher.files().contains(m_path) && (QFileInfo::exists(m_path) || QFileInfo(m_path).isSymLink()))
        m_watcher.addPath(m_path);
}

void SystemEvents::checkLocaltime()
{
    ++m_localtimeChecks;
    // Watches are renewed before the fingerprint is read, so a change after the reading raises a
    // notice of its own.
    rewatch();
    const QString now = identity();
    if (now == m_identity)
        return;
    m_identity = now;
    Q_EMIT timeZoneChanged();
}

// The link's target and the identity and time of the file it leads to.
QString SystemEvents::identity() const
{
    const QByteArray path = QFile::encodeName(m_path);
    struct stat link { };
    struct stat file { };
    const bool hasLink = ::lstat(path.constData(), &link) == 0;
    const bool hasFile = ::stat(path.constData(), &file) == 0;
    // Repointing the link changes the first parts, rewriting its target only the last. With
    // nothing at the path the result is "||", so vanishing and coming back both count as changes.
    return QFileInfo(m_path).symLinkTarget() + u'|'
        + (hasLink ? QStringLiteral("%1.%2.%3")
                         .arg(link.st_ino)
                         .arg(link.st_mtim.tv_sec)
                         .arg(link.st_mtim.tv_nsec)
                   : QString())
        + u'|'
        + (hasFile ? QStringLiteral("%1.%2.%3.%4")
                         .arg(file.st_ino)
                         .arg(file.st_size)
                         .arg(file.st_mtim.tv_sec)
                         .arg(file.st_mtim.tv_nsec)
                   : QString());
}

} // namespace vt
