#pragma once

namespace vt {

class SlideshowController;

// What every show plays and asks through, in a window or on all screens.
namespace SlideshowPlayers {

// Gives the show its video and music players, the music giving way to a video
// that may be heard, and the one settings panel.
void equip(SlideshowController& show);

} // namespace SlideshowPlayers
} // namespace vt
