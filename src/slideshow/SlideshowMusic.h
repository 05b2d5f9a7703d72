#pragma once

#include <QString>

namespace vt {

class SlideshowController;

// The background music of a show. Without one a show plays silently. Main thread.
class SlideshowMusic {
public:
    virtual ~SlideshowMusic() = default;
    virtual void startMusic(SlideshowController& show) = 0;
    // Ends the music only; may be called when none plays.
    virtual void stopMusic(SlideshowController& show, const QString& reason) = 0;
    // Plays or pauses by the show's pause state and the videos with sound.
    virtual void applyMusicState(SlideshowController& show) = 0;
    // The drive under `prefix` (a root path ending in "/") stopped answering.
    virtual void driveStopped(SlideshowController& show, const QString& prefix) = 0;
};

} // namespace vt
