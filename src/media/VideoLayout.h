#pragma once

#include "platform/MovieInfo.h"

#include <QRectF>
#include <QSize>
#include <QTransform>

#include <optional>

namespace vt {

// How the media view draws a video: each frame as the file stores it, taken
// by one transform to the picture shown (the file's own turn and the extra
// turns of the catalog), so no frame is ever turned as a picture of its own.
struct VideoLayout {
    QSizeF stored; // the stored picture, as the container says
    QSize shown; // the picture shown, whole pixels
    QTransform transform; // stored picture to picture shown, its corner at the origin

    // From what the opening read: the rotation plan for extra turns, else the
    // file's own turn. None without a video track of known size.
    static std::optional<VideoLayout> ofMovie(const MovieInfo& movie, int turns);
    // Without what the opening read: a decoded frame turned as the player
    // says, then the extra turns.
    static VideoLayout ofFrame(const QSize& frame, int frameTurns, int turns);

    // Takes a decoded frame into `target` (the shown picture's place in the
    // view); a frame of another size than the stored one is stretched to it.
    QTransform placing(const QSizeF& frame, const QRectF& target) const;
    // The size, as stored, of a frame that `placing` draws into `target` one
    // pixel to one pixel; `scale` takes the target's units to pixels.
    QSize pictureBounds(const QRectF& target, double scale = 1) const;
};

} // namespace vt
