#pragma once

#include "details/NewItems.h"
#include "library/ImageAsset.h"
#include "metadata/MediaFormats.h"
#include "platform/WorkTier.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <sys/types.h>

namespace vt {

class FolderReader;
class FoundCounter;
class SkipCollector;

// The walk of one chosen folder: every file worth adding becomes a new item
// with its details pending, delivered in batches; what the walk passes over by
// rule, and every folder it cannot read, goes to the run's skip collector.
namespace FolderScan {

using Batch = QList<ImageAsset>;
using Clock = std::chrono::steady_clock;

// A batch is handed over at this size, or once this long has passed since the
// last one.
inline constexpr qsizetype kBatchSize = 200;
inline constexpr std::chrono::milliseconds kBatchTime { 250 };
// Pauses after each handed-over batch while the machine is hot.
inline constexpr std::chrono::milliseconds kReducedPause { 15 };
inline constexpr std::chrono::milliseconds kMinimalPause { 50 };

// What the walk learns of one entry without opening it.
struct EntryValues {
    bool regular = false;
    bool directory = false;
    bool link = false;
    NewItems::ResourceValues resource;
    dev_t device = 0;
    quint64 fileID = 0;
};

// The entry's own status (a link is not followed); none when it cannot be read.
std::optional<EntryValues> valuesOf(const QString& path);

// The walk's ties to its thread and the rest of the program; tests hand in
// their own.
struct Control {
    std::function<bool()> cancelled;
    std::function<void(Batch)> deliver;
    std::function<Clock::time_point()> now;
    std::function<WorkTier::Tier()> tier;
    // Waits after a batch; may end early when the walk is cancelled.
    std::function<void(std::chrono::milliseconds)> pause;
    // Told the drive root ("/" for the start-up disk) while its listing runs.
    std::function<void(const QString& driveRoot)> listingStarted;
    std::function<void(const QString& driveRoot)> listingEnded;
    // Lists the folders and reads the statuses; the system's when null.
    const FolderReader* reader = nullptr;
    // Threads judging entries ahead of the walk; a few when not told.
    std::optional<int> helpers;
};

// Walks `root` on the calling thread. `allowed` holds the lower-case
// extensions and content-type codes that may be added; `skips` and `found` may
// be null.
void walk(const QString& root, const MediaFormats::Extensions& allowed, SkipCollector* skips,
    FoundCounter* found, const Control& control);

} // namespace FolderScan
} // namespace vt
