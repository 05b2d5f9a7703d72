/*
 * Turns two sources into the same mounted and unmounted signals: the mount table, compared with
 * the copy kept from last time, and the share folders inside gvfs mounts, listed by a worker. A
 * change of the table leads to rescan, which announces it and then calls rescanShares; a bus
 * signal calls rescanShares directly. Each listing carries a round number and is posted back to
 * takeShares, the only place that replaces the known shares. The worker gets copies, so the
 * members are touched on the main thread alone.
 */
#include "window/VolumeEvents.h"

#include "filestate/GvfsShares.h"
#include "platform/MainDelivery.h"
#include "platform/SystemEvents.h"
#include "platform/WorkPool.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace vt {

// The instance is never deleted, so its destructor doesn't run among the static ones at exit.
VolumeEvents& VolumeEvents::shared()
{
    static VolumeEvents* events = new VolumeEvents();
    return *events;
}

VolumeEvents::VolumeEvents(const QString& mountInfoPath, QObject* parent)
    : QObject(parent)
    , m_path(mountInfoPath)
{
    // What is mounted already becomes the table to compare with and is not announced.
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly))
        m_table = MountTable::fromText(file.readAll());
    // This descriptor stays open only to be watched; the contents are read through a separate
    // QFile. If it can't be opened there is no notifier, but rescan can still be called.
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Exception, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            // The change is acknowledged by reading the file from its start.
            char buffer[4096];
            ::lseek(m_fd, 0, SEEK_SET);
            // The bytes are thrown away, as rescan reads the table afresh.
            while (::read(m_fd, buffer, sizeof buffer) > 0) { }
            rescan();
        });
    }
    m_system = std::make_unique<SystemEvents>();
    connect(m_system.get(), &SystemEvents::wokeUp, this, &VolumeEvents::wokeUp);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        // The empty service name accepts the signal from any sender. The slot is looked up by its
        // text, so rescanShares must remain a slot without arguments.
        for (const char* member : { "Mounted", "Unmounted" })
            bus.connect(QString(), QStringLiteral("/org/gtk/vfs/mounttracker"),
                QStringLiteral("org.gtk.vfs.MountTracker"), QLatin1String(member), this,
                SLOT(rescanShares()));
    }
    rescanShares();
}

VolumeEvents::~VolumeEvents()
{
    // The notifier goes before the descriptor is closed. Left to the parent it would outlive the
    // close and watch a number that may already belong to another file.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

VolumeEvents::Change VolumeEvents::compare(const MountTable& before, const MountTable& after)
{
    QSet<QString> old;
    QSet<QString> now;
    for (const MountTable::Entry& entry : before.entries())
        old.insert(entry.mountPoint);
    for (const MountTable::Entry& entry : after.entries())
        now.insert(entry.mountPoint);
    Change change;
    // A mount point can stand in a table more than once when mounts are stacked; it is reported
    // once, with its first entry. If /mnt/a is new and listed twice, mounted holds one entry.
    QSet<QString> told;
    for (const MountTable::Entry& entry : after.entries())
        if (!old.contains(entry.mountPoint) && !told.contains(entry.mountPoint)) {
            change.mounted << entry;
            told.insert(entry.mountPoint);
        }
    for (const MountTable::Entry& entry : before.entries())
        if (!now.contains(entry.mountPoint) && !told.contains(entry.mountPoint)) {
            change.unmounted << entry;
            told.insert(entry.mountPoint);
        }
    return change;
}

void VolumeEvents::rescan()
{
    QFile file(m_path);
    // When the table can't be read the old one is kept, so a failed read doesn't announce every
    // volume as gone.
    if (!file.open(QIODevice::ReadOnly))
        return;
    MountTable table = MountTable::fromText(file.readAll());
    const Change change = compare(m_table, table);
    // The new table is in place before any signal goes out, so a slot that calls rescan again
    // doesn't get the same change twice.
    m_table = std::move(table);
    for (const MountTable::Entry& entry : change.unmounted)
        Q_EMIT unmounted(entry.mountPoint, QFileInfo(entry.mountPoint).fileName(), quint64(entry.device()));
    for (const MountTable::Entry& entry : change.mounted)
        Q_EMIT mounted(entry.mountPoint, QFileInfo(entry.mountPoint).fileName(), quint64(entry.device()));
    rescanShares();
}

void VolumeEvents::rescanShares()
{
    QList<QPair<QString, quint64>> mounts;
    for (const MountTable::Entry& entry : m_table.entries())
        if (GvfsShares::isSharesType(entry.fsType))
            mounts.append({ entry.mountPoint, quint64(entry.device()) });
    // The number rises even when there is nothing to list, which makes any listing still under way
    // out of date.
    const quint64 round = ++m_shareRound;
    if (mounts.isEmpty()) {
        takeShares(round, {});
        return;
    }
    // gvfs answers a listing of its mount from its own table, yet it is a FUSE
    // file system: never read on the main thread.
    WorkPool::start([this, alive = std::weak_ptr<int>(m_alive), round, mounts] {
        QHash<QString, quint64> shares;
        for (const auto& [point, device] : mounts) {
            const QStringList names = QDir(point).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QString& name : names)
                if (GvfsShares::displayName(name))
                    shares.insert(point + QLatin1Char('/') + name, device);
        }
        MainDelivery::post([this, alive, round, shares] {
            if (!alive.expired())
                takeShares(round, shares);
        });
    });
}

// Suppose rounds 1 and 2 are under way. If 2 arrives first it is taken and 1 is dropped; if 1
// arrives first it becomes the starting point and 2 is compared with it.
void VolumeEvents::takeShares(quint64 round, const QHash<QString, quint64>& shares)
{
    // Only the newest listing counts, as an older one may arrive after it;
    // but the first one is what later listings are compared with.
    if (round != m_shareRound && m_sharesKnown)
        return;
    // The members are replaced before the signals go out, and the old listing is kept aside
    // because it alone has the devices of shares now gone.
    const QHash<QString, quint64> before = std::exchange(m_shares, shares);
    if (!std::exchange(m_sharesKnown, true))
        return;
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        if (!shares.contains(it.key()))
            Q_EMIT unmounted(it.key(), GvfsShares::driveName(it.key()), it.value());
    for (auto it = shares.constBegin(); it != shares.constEnd(); ++it)
        if (!before.contains(it.key()))
            Q_EMIT mounted(it.key(), GvfsShares::driveName(it.key()), it.value());
}

} // namespace vt
