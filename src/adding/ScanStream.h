#pragma once

#include "adding/FolderScan.h"

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace vt {

class FoundCounter;
class SkipCollector;

// One folder's walk on a thread of its own, feeding its batches to the main
// thread. The buffer has no bound, so a consumer that holds still lets batches
// pile up until it takes them. Dropping the stream, or cancel(), stops the
// walk at its next entry; a walk blocked in a drive that stopped answering is
// left to finish on its own thread.
class ScanStream {
public:
    using Batch = FolderScan::Batch;
    // Told the drive root when the walk starts and when it ends, on the walk's
    // thread (the preview copies read less from a drive while it is listed).
    struct Listing {
        std::function<void(const QString& driveRoot)> started;
        std::function<void(const QString& driveRoot)> ended;
    };

    // Starts the walk at once. `ready` runs on the main thread whenever batches
    // are waiting or the walk has finished, and never after `context` is gone.
    static std::shared_ptr<ScanStream> start(const QString& root, const MediaFormats::Extensions& allowed,
        std::shared_ptr<SkipCollector> skips, std::shared_ptr<FoundCounter> found, QObject* context,
        std::function<void()> ready, Listing listing = {});

    ~ScanStream();
    ScanStream(const ScanStream&) = delete;
    ScanStream& operator=(const ScanStream&) = delete;

    // The batches handed over since the last call, in order. Any thread.
    QList<Batch> take();
    // The walk has ended: every batch it will hand over is in the buffer.
    bool isFinished() const;
    void cancel();
    // Blocks until the walk has ended or the time is up; true when it ended.
    bool waitFinished(std::chrono::milliseconds limit) const;

private:
    struct State;
    explicit ScanStream(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

} // namespace vt
