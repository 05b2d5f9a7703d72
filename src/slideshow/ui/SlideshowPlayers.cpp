#include "slideshow/ui/SlideshowPlayers.h"

#include "slideshow/SlideshowController.h"
#include "slideshow/ui/SlideshowMusicPlayer.h"
#include "slideshow/ui/SlideshowPrefsPanel.h"
#include "slideshow/ui/SlideshowVideoPlayers.h"

#include <memory>

namespace vt::SlideshowPlayers {

void equip(SlideshowController& show)
{
    auto videos = std::make_shared<SlideshowVideoPlayers>();
    auto music = std::make_shared<SlideshowMusicPlayer>();
    std::weak_ptr<SlideshowVideoPlayers> weakVideos = videos;
    music->videoWithSoundPlaying = [weakVideos](const SlideshowController& running) {
        const auto v = weakVideos.lock();
        return v && v->videoWithSoundPlaying(running);
    };
    show.videos = videos;
    show.music = music;
    // The panel is the application's one; the show only borrows it.
    show.panel = std::shared_ptr<SlideshowPanel>(&SlideshowPrefsPanel::shared(), [](SlideshowPanel*) {});
}

} // namespace vt::SlideshowPlayers
