#pragma once

namespace vt {

class SlideshowController;

// The floating settings panel of the shows, bound to one show at a time.
// Without one, starting, the panel keys and stopping leave no panel. Main thread.
class SlideshowPanel {
public:
    virtual ~SlideshowPanel() = default;
    // Shows the panel for the show, near the application's key window.
    virtual void showFor(SlideshowController& show) = 0;
    // A show starts: the panel shows for it unless the user closed it.
    virtual void showStarting(SlideshowController& show) = 0;
    // Shows or hides the panel for the show (the settings-panel keys).
    virtual void toggleFor(SlideshowController& show) = 0;
    // The show stopped: hides the panel and the colour picker when bound to it.
    virtual void showStopped(SlideshowController& show) = 0;
};

} // namespace vt
