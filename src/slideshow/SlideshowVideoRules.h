#pragma once

#include "platform/WorkTier.h"

#include <QList>

#include <optional>

namespace vt {

// The rules of videos in a slideshow: how many may play at once, where a
// video's still is taken, and which videos give way when the machine runs hot.
namespace SlideshowVideoRules {

inline constexpr int kMostVideos = 25;

// The cap of playing videos for the stored "most videos" setting under a
// thermal tier: at least 1, at most 25; at most 4 when reduced, 1 when minimal.
int effectiveMaxVideos(int stored, WorkTier::Tier tier);

// Where a tile video's still is taken, in seconds: half way through a video
// shorter than 4 s, else 12% in, at least 2 s in and at least 2 s before the end.
double holdFrameTime(std::optional<double> duration);

// The tiles whose videos stop so that at most `cap` play: those that played
// least first (tile order among equals). `playing` is in tile order; a tile
// past the end of `progress` counts as 0.
QList<int> tilesToStop(const QList<int>& playing, const QList<double>& progress, int cap);

} // namespace SlideshowVideoRules
} // namespace vt
