/*
 * Decides whether a drive answers by starting a probe on its root and waiting a limited time. A
 * probe that stays silent is kept in a table per root, and that table is consulted before another
 * one starts, so a hung drive can't collect ever more of them. For a path, the mount table is
 * asked first, and DriveStatus only when the drive is mounted.
 */
#include "filestate/DriveReach.h"

#include "filestate/DriveStatus.h"
#include "filestate/FileStateCheck.h"
#include "filestate/GvfsShares.h"
#include "platform/PathText.h"

#include <QFile>
#include <QUuid>

namespace vt {

AbandonedProbes& AbandonedProbes::shared()
{
    static AbandonedProbes probes;
    return probes;
}

int AbandonedProbes::count(const QString& root)
{
    const std::lock_guard lock(m_lock);
    const auto found = m_probes.find(root);
    if (found == m_probes.end())
        return 0;
    // Ended probes are cleared only here, so each question about room also frees places. A root
    // with none left loses its entry.
    found->removeIf([](const std::shared_ptr<ReachProbe>& probe) { return probe->ended(); });
    const int left = int(found->size());
    if (left == 0)
        m_probes.erase(found);
    return left;
}

bool AbandonedProbes::hasRoom(const QString& root)
{
    // With a cap of 2, one stuck probe still leaves room, while two leave none until one ends.
    return count(root) < kCapPerDrive;
}

void AbandonedProbes::add(const QString& root, std::shared_ptr<ReachProbe> probe)
{
    const std::lock_guard lock(m_lock);
    m_probes[root].append(std::move(probe));
}

namespace DriveReach {

Probe Probe::system()
{
    Probe probe;
    probe.start = [](const QString& folder, const QString& name) { return ReachProbe::start(folder, name); };
    probe.abandoned = &AbandonedProbes::shared();
    return probe;
}

bool answers(const QString& root, std::chrono::milliseconds limit)
{
    static const Probe probe = Probe::system();
    return answers(root, limit, probe);
}

bool answers(const QString& root, std::chrono::milliseconds limit, const Probe& probe)
{
    return reply(root, limit, probe) == ReachProbe::Reply::answers;
}

ReachProbe::Reply reply(const QString& root, std::chrono::milliseconds limit, const Probe& probe)
{
    AbandonedProbes& abandoned = probe.abandoned ? *probe.abandoned : AbandonedProbes::shared();
    // Earlier probes are still stuck there: the drive does not answer.
    if (!abandoned.hasRoom(root))
        return ReachProbe::Reply::silent;
    // A fresh UUID makes a name that practically can't exist in the folder.
    const QString name
        = QStringLiteral(".vantorelle-reach-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const std::shared_ptr<ReachProbe> started = probe.start(root, name);
    if (!started)
        return ReachProbe::Reply::fails;
    const ReachProbe::Reply got = started->wait(limit);
    // Only a silent probe may still be running, so only that one is kept and counted against the
    // cap.
    if (got == ReachProbe::Reply::silent)
        abandoned.add(root, started);
    return got;
}

std::optional<QString> goneDrive(const QString& path, bool fresh)
{
    return goneDrive(path, fresh, MountTable::current());
}

std::optional<QString> goneDrive(const QString& path, bool fresh, const MountTable& mounts)
{
    const std::optional<QString> root = FileStateCheck::volumesRoot(path);
    if (!root)
        return std::nullopt;
    const QString name = GvfsShares::driveName(*root);
    // A share's folder on the gvfs mount counts as mounted while that mount is:
    // the probe tells whether the folder is still there.
    const bool mounted = FileStateCheck::mountTableFSType(*root, mounts).has_value();
    if (!mounted) {
        // An unmounted drive is noted as not reachable without starting a probe.
        DriveStatus::shared().note(*root, false);
        return name;
    }
    const bool answering
        = fresh ? DriveStatus::shared().answerNow(*root, false) : DriveStatus::shared().isReachable(path);
    if (answering)
        return std::nullopt;
    return name;
}

} // namespace DriveReach
} // namespace vt
