#pragma once

#include "library/ImageLibrary.h"
#include "filestate/FileCalls.h"
#include "library/ProgressRecords.h"

#include <memory>
#include <optional>

namespace vt {

// The one progress line of moves on disk in the status bar: shows a move's
// progress every 250 ms from its first file until its maker ends it, or a stop
// ends it while a call of the move is stuck (StuckCallWatch over `calls`).
// Main thread.
namespace DropJobWatch {

inline constexpr int kPollMilliseconds = 250;

void showMoveWork(ImageLibrary& library, const std::shared_ptr<ImageLibrary::MoveWork>& work,
    std::shared_ptr<FileCalls> calls = std::make_shared<FileCalls>());
void endMoveWork(ImageLibrary& library, const std::shared_ptr<ImageLibrary::MoveWork>& work);

// A new progress line replaces an old finished-count notice.
void setProgress(ImageLibrary& library, const std::optional<DropProgress>& progress);

} // namespace DropJobWatch
} // namespace vt
