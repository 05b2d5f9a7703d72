#pragma once

namespace vt {

class SlideshowController;

// Watches the application's key presses while a show runs and hands those
// meant for it to SlideshowController::handleKey. Installed by start, removed
// by stop. Main thread.
class SlideshowKeyMonitor {
public:
    virtual ~SlideshowKeyMonitor() = default;
    // Does nothing when already installed.
    virtual void install(SlideshowController& show) = 0;
    virtual void remove(SlideshowController& show) = 0;
};

} // namespace vt
