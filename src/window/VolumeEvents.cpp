#include "window/VolumeEvents.h"

#include "platform/SystemEvents.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace vt {

VolumeEvents& VolumeEvents::shared()
{
    static VolumeEvents* events = new VolumeEvents();
    return *events;
}

VolumeEvents::VolumeEvents(const QString& mountInfoPath, QObject* parent)
    : QObject(parent)
    , m_path(mountInfoPath)
{
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly))
        m_table = MountTable::fromText(file.readAll());
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Exception, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            // The change is acknowledged by reading the file from its start.
            char buffer[4096];
            ::lseek(m_fd, 0, SEEK_SET);
            while (::read(m_fd, buffer, sizeof buffer) > 0) { }
            rescan();
        });
    }
    m_system = std::make_unique<SystemEvents>();
    connect(m_system.get(), &SystemEvents::wokeUp, this, &VolumeEvents::wokeUp);
}

VolumeEvents::~VolumeEvents()
{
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
    if (!file.open(QIODevice::ReadOnly))
        return;
    MountTable table = MountTable::fromText(file.readAll());
    const Change change = compare(m_table, table);
    m_table = std::move(table);
    for (const MountTable::Entry& entry : change.unmounted)
        Q_EMIT unmounted(entry.mountPoint, QFileInfo(entry.mountPoint).fileName(), quint64(entry.device()));
    for (const MountTable::Entry& entry : change.mounted)
        Q_EMIT mounted(entry.mountPoint, QFileInfo(entry.mountPoint).fileName(), quint64(entry.device()));
}

} // namespace vt
