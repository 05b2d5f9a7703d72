#include "filestate/DriveReach.h"

#include "filestate/DriveStatus.h"
#include "filestate/FileStateCheck.h"
#include "platform/PathText.h"

#include <QFile>
#include <QUuid>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace vt {

AbandonedProbes& AbandonedProbes::shared()
{
    static AbandonedProbes probes;
    return probes;
}

int AbandonedProbes::count(const QString& root) const
{
    const std::lock_guard lock(m_lock);
    return m_counts.value(root);
}

bool AbandonedProbes::hasRoom(const QString& root) const
{
    return count(root) < kCapPerDrive;
}

void AbandonedProbes::add(const QString& root)
{
    const std::lock_guard lock(m_lock);
    ++m_counts[root];
}

void AbandonedProbes::remove(const QString& root)
{
    const std::lock_guard lock(m_lock);
    const auto found = m_counts.find(root);
    if (found == m_counts.end())
        return;
    if (--*found <= 0)
        m_counts.erase(found);
}

namespace DriveReach {

Probe Probe::system()
{
    Probe probe;
    probe.lstat = [](const QByteArray& path) {
        struct stat info { };
        return ::lstat(path.constData(), &info) == 0 ? 0 : errno;
    };
    probe.wait = [](const std::function<bool()>& ready, std::chrono::milliseconds limit, std::mutex& lock,
                     std::condition_variable& woken) {
        std::unique_lock guard(lock);
        return woken.wait_for(guard, limit, ready);
    };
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
    AbandonedProbes& abandoned = probe.abandoned ? *probe.abandoned : AbandonedProbes::shared();
    // Threads of earlier probes still hang there: the drive does not answer.
    if (!abandoned.hasRoom(root))
        return false;

    struct Shared {
        std::mutex lock;
        std::condition_variable woken;
        bool done = false;
        bool left = false;
        int error = 0;
    };
    auto shared = std::make_shared<Shared>();
    const QByteArray name = QFile::encodeName(root + QStringLiteral("/.vantorelle-reach-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    std::thread([shared, name, lstat = probe.lstat, &abandoned, root] {
        const int error = lstat(name);
        bool left = false;
        {
            const std::lock_guard lock(shared->lock);
            shared->done = true;
            shared->error = error;
            left = shared->left;
        }
        shared->woken.notify_all();
        if (left)
            abandoned.remove(root);
    }).detach();

    const bool ready = probe.wait([&] { return shared->done; }, limit, shared->lock, shared->woken);
    const std::lock_guard lock(shared->lock);
    if (!ready && !shared->done) {
        shared->left = true;
        abandoned.add(root);
        return false;
    }
    const int error = shared->error;
    return error == 0 || error == ENOENT || error == EACCES || error == EPERM;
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
    const QString name = root->section(QLatin1Char('/'), -1);
    bool mounted = false;
    for (const MountTable::Entry& entry : mounts.entries())
        mounted = mounted || PathText::canonical(entry.mountPoint) == *root;
    if (!mounted) {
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
