#pragma once

namespace vt {

// The player of a video shown in one tile. The video players put one into a
// tile's slot; the show pauses and resumes it with the show and drops it when
// the tile moves on. Main thread.
class SlideshowTilePlayer {
public:
    virtual ~SlideshowTilePlayer() = default;
    virtual void play() = 0;
    virtual void pause() = 0;
};

} // namespace vt
