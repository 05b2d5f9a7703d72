#pragma once

#include <functional>

namespace vt {

class ApplicationCommands;
class ImageLibrary;

// "Play on All Screens" and "Slideshow Settings…" of the application menu,
// and what the show on all screens and the settings panel reach of the run.
namespace SlideshowCommands {

// `frontLibrary` is the library of the key catalog window, else of the front
// one; null while no catalog window is open.
void install(ApplicationCommands& commands, std::function<ImageLibrary*()> frontLibrary);

} // namespace SlideshowCommands

} // namespace vt
