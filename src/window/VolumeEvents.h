#pragma once

#include "platform/MountTable.h"

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace vt {

class SystemEvents;

// Volumes mounted and unmounted, and the machine waking, for the catalog
// windows: the mount table (/proc/self/mountinfo, which signals a change as an
// exceptional condition) is compared with the one seen before, and logind's
// wake is passed on. One shared instance; main thread.
class VolumeEvents : public QObject {
    Q_OBJECT
public:
    static VolumeEvents& shared();
    explicit VolumeEvents(
        const QString& mountInfoPath = QStringLiteral("/proc/self/mountinfo"), QObject* parent = nullptr);
    ~VolumeEvents() override;

    // What changed between two tables: mounts whose mount point is new, and
    // mount points that are gone. Whole mount points are compared.
    struct Change {
        QList<MountTable::Entry> mounted;
        QList<MountTable::Entry> unmounted;
    };
    static Change compare(const MountTable& before, const MountTable& after);

    // Reads the table again and announces what changed (also called on a change).
    void rescan();

Q_SIGNALS:
    // With the mount's device number, as the mount table gives it.
    void mounted(const QString& mountPoint, const QString& name, quint64 device);
    void unmounted(const QString& mountPoint, const QString& name, quint64 device);
    void wokeUp();

private:
    QString m_path;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    MountTable m_table;
    std::unique_ptr<SystemEvents> m_system;
};

} // namespace vt
