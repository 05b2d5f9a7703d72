#pragma once

#include "filestate/FileCalls.h"

#include <QSet>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace vt {

class DriveStatus;
class ImageLibrary;

// Watches the file calls of one stoppable run from the main thread, at each of
// the run's polls. A call under way for as long as a drive probe may take has
// its drive asked again, and while that drive does not answer the status line
// names it and says since when. Once the user's Stop has waited a moment for
// the calls under way, the run is abandoned: a call stuck in the kernel is left
// to end when its drive lets it, and the run drops what it gives. Main thread;
// one per run.
class StuckCallWatch {
public:
    // How long a stopped run waits for its calls under way.
    static constexpr std::chrono::seconds kStopGrace { 1 };

    StuckCallWatch(ImageLibrary& library, std::shared_ptr<FileCalls> calls);
    StuckCallWatch(ImageLibrary& library, std::shared_ptr<FileCalls> calls, DriveStatus& drives);
    StuckCallWatch(const StuckCallWatch&) = delete;
    StuckCallWatch& operator=(const StuckCallWatch&) = delete;

    // The calls the run's worker counts.
    const std::shared_ptr<FileCalls>& calls() const { return m_calls; }

    // One look. True when the run is to end now: it was stopped at least
    // kStopGrace ago, and its calls are abandoned.
    bool look(bool stopRequested);
    // The run has ended: what it said about a drive goes.
    void end();

private:
    void nameSilentDrive();
    void clearMessage();

    ImageLibrary& m_library;
    std::shared_ptr<FileCalls> m_calls;
    DriveStatus& m_drives;
    // The calls whose drive was asked whether it answers.
    QSet<std::uint64_t> m_asked;
    std::optional<QString> m_message;
    std::optional<std::chrono::steady_clock::time_point> m_stopSeen;
};

} // namespace vt
