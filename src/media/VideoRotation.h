#pragma once

#include "platform/MovieInfo.h"

#include <QSize>
#include <QTransform>

#include <optional>

namespace vt {

// How a video that the user turned in the catalog is played turned, without
// changing its file: its own display transform first, then the extra clockwise
// quarter turns, placed with the turned picture's corner at the origin.
namespace VideoRotation {

struct Plan {
    QSize renderSize; // the turned picture in pixels
    qint64 frameDurationValue = 20; // one frame, at a timescale of 600
    static constexpr qint64 timescale = 600;
    double duration = 0; // seconds
    QTransform layerTransform; // maps the stored picture to the turned one
    // Clockwise quarter turns from the stored picture to the one shown: the
    // track's own and the extra ones together.
    int shownTurns = 0;
};

// A stored picture under a display transform and further clockwise quarter
// turns: the size of the picture shown, whole pixels, and the transform that
// takes the stored picture there with the shown picture's corner at the origin.
struct Turned {
    QSize size;
    QTransform transform;
};
Turned turned(const QSizeF& stored, const QTransform& own, int turns);

// The clockwise quarter turns of a track's display transform (0 to 3).
int trackTurns(const MovieInfo::Video& video);
// A track's display transform.
QTransform ownTransform(const MovieInfo::Video& video);

// None when no turn is asked for (turns modulo 4, from the two lowest bits, is
// 0), or the movie has no video track or no known duration.
std::optional<Plan> plan(const MovieInfo& movie, int turns);

} // namespace VideoRotation
} // namespace vt
