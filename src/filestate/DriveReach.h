#pragma once

#include "platform/MountTable.h"
#include "platform/ReachProbe.h"

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace vt {

// Probes that did not reply in time, per drive root. A hung share keeps each
// probe's child stuck in the kernel; past the cap a drive gets no more children
// until one of them has ended. Lock-guarded; any thread.
class AbandonedProbes {
public:
    static constexpr int kCapPerDrive = 2;

    static AbandonedProbes& shared();

    // The probes of the root still stuck; those that ended are let go of here.
    int count(const QString& root);
    // Room for one more probe on this drive.
    bool hasRoom(const QString& root);
    void add(const QString& root, std::shared_ptr<ReachProbe> probe);

private:
    std::mutex m_lock;
    QHash<QString, QList<std::shared_ptr<ReachProbe>>> m_probes;
};

// Whether a drive answers, and whether the drive of a path has gone.
namespace DriveReach {

// What a probe starts, replaceable in tests.
struct Probe {
    // Starts the look at the folder and at a name inside it; none when it
    // could not start.
    std::function<std::shared_ptr<ReachProbe>(const QString& folder, const QString& name)> start;
    AbandonedProbes* abandoned = nullptr;

    static Probe system();
};

// One look at the root and at a name that does not exist inside it, in a
// child process, waited for at most `limit`: found, not found and refused mean
// the drive answers; a root that is gone (a share's folder that went with its
// share), an error of the drive or no reply in time mean it does not. A probe
// without a reply is left behind.
ReachProbe::Reply reply(const QString& root, std::chrono::milliseconds limit, const Probe& probe);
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
