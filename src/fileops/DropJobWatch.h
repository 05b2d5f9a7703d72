#pragma once

#include "library/DropJob.h"
#include "library/ImageLibrary.h"
#include "library/ProgressRecords.h"

#include <functional>
#include <memory>
#include <optional>

namespace vt {

// The one progress line of drop jobs and of moves on disk in the status bar:
// follows a drop job every 250 ms until it is finished, then hands the line to
// another running job and closes with the stop, kept-original and clash
// messages; shows a move's progress until its maker ends it. Main thread.
namespace DropJobWatch {

inline constexpr double kIdleSeconds = 5.0;
inline constexpr int kPollMilliseconds = 250;

// `waiting`: whether a job no file was asked of yet is still worth watching.
void watch(ImageLibrary& library, const std::shared_ptr<DropJob>& job, std::function<bool()> waiting);
// One look at the job; true when it closed.
bool check(ImageLibrary& library, const std::shared_ptr<DropJob>& job, const std::function<bool()>& waiting);

void showMoveWork(ImageLibrary& library, const std::shared_ptr<ImageLibrary::MoveWork>& work);
void endMoveWork(ImageLibrary& library, const std::shared_ptr<ImageLibrary::MoveWork>& work);

// A new progress line replaces an old finished-count notice.
void setProgress(ImageLibrary& library, const std::optional<DropProgress>& progress);

} // namespace DropJobWatch
} // namespace vt
