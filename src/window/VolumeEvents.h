#pragma once

#include "platform/MountTable.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace vt {

class SystemEvents;

// Volumes mounted and unmounted, and the machine waking, for the catalog
// windows: the mount table (/proc/self/mountinfo, which signals a change as an
// exceptional condition) is compared with the one seen before, and logind's
// wake is passed on. A share the desktop mounts through gvfs is a folder of
// gvfs's one FUSE mount, which stays while shares come and go: those folders
// are listed again whenever gvfs says on the session bus that a share was
// mounted or unmounted. One shared instance; main thread.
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

public Q_SLOTS:
    // Lists the gvfs mounts' share folders again, off the main thread, and
    // announces those that came and went. The first listing only learns them.
    void rescanShares();

Q_SIGNALS:
    // With the mount's device number, as the mount table gives it.
    void mounted(const QString& mountPoint, const QString& name, quint64 device);
    void unmounted(const QString& mountPoint, const QString& name, quint64 device);
    void wokeUp();

private:
    void takeShares(quint64 round, const QHash<QString, quint64>& shares);

    QString m_path;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    MountTable m_table;
    std::unique_ptr<SystemEvents> m_system;
    QHash<QString, quint64> m_shares; // share folder → the gvfs mount's device
    bool m_sharesKnown = false;
    quint64 m_shareRound = 0;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace vt
