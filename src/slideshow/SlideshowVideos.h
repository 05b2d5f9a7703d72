#pragma once

#include <QString>

#include <optional>

namespace vt {

class SlideshowController;

// What plays the videos of a show's tiles. The controller hands a video item
// to it instead of the photo path; it puts a player, a still and a video
// state into the tile's slot through the controller, and its late results
// check the slot's tokens (slotFrameTokens, slotPlayerTokens), which every
// start, stop and tear-down raises. Without one, videos are shown through the
// photo path. Main thread.
class SlideshowVideos {
public:
    virtual ~SlideshowVideos() = default;
    // A show starts (the controller's showNumber is already raised).
    virtual void showStarted(SlideshowController& show) = 0;
    // Shows the video file in the tile; the controller re-arms its cadence
    // afterwards unless paused. The end of a one-tile video calls
    // show.advance(1, slot).
    virtual void showVideo(
        SlideshowController& show, const QString& path, std::optional<double> duration, int slot)
        = 0;
    // The tile's video was torn down: end its observers and tasks. The
    // controller has already dropped the slot's player and raised its tokens.
    virtual void releaseSlot(SlideshowController& show, int slot) = 0;
    // Lets waiting videos play where places are free.
    virtual void rotatePlayback(SlideshowController& show) = 0;
};

} // namespace vt
