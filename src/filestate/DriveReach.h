#pragma once

#include "platform/MountTable.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace vt {

// Probes whose lstat did not come back in time, per drive root. A hung share
// keeps each probe's thread blocked in the kernel; past the cap a drive gets no
// more threads until one of them returns. Lock-guarded; any thread.
class AbandonedProbes {
public:
    static constexpr int kCapPerDrive = 2;

    static AbandonedProbes& shared();

    int count(const QString& root) const;
    // Room for one more probe thread on this drive.
    bool hasRoom(const QString& root) const;
    void add(const QString& root);
    void remove(const QString& root);

private:
    mutable std::mutex m_lock;
    QHash<QString, int> m_counts;
};

// Whether a drive answers, and whether the drive of a path has gone.
namespace DriveReach {

// What a probe touches, replaceable in tests.
struct Probe {
    // lstat of the path: 0 on success, else the errno. May block for ever.
    std::function<int(const QByteArray& path)> lstat;
    // Waits until ready() holds or the limit has passed; whether it holds.
    std::function<bool(const std::function<bool()>& ready, std::chrono::milliseconds limit, std::mutex& lock,
        std::condition_variable& woken)>
        wait;
    AbandonedProbes* abandoned = nullptr;

    static Probe system();
};

// One lstat of a name that does not exist at the root, on a thread of its own,
// waited for at most `limit`: found, not found and refused all mean the drive
// answers. A stalled lstat is left behind.
bool answers(const QString& root, std::chrono::milliseconds limit = std::chrono::seconds(3));
bool answers(const QString& root, std::chrono::milliseconds limit, const Probe& probe);

// The name of the path's drive when that drive is no longer mounted or does not
// answer (then noted as not answering); none when it answers or for a path on
// the start-up disk. With `fresh`, a drive without a recent answer is probed now
// (blocks up to the probe's limit).
std::optional<QString> goneDrive(const QString& path, bool fresh);
std::optional<QString> goneDrive(const QString& path, bool fresh, const MountTable& mounts);

} // namespace DriveReach
} // namespace vt
