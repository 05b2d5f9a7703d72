#pragma once

#include <functional>

class QThreadPool;

namespace vt::WorkPool {

// The threads the application's background work runs on. Qt's painting and
// picture scaling split their work over Qt's global thread pool and wait for
// it on the window's thread, so background work filling that pool froze the
// drawing of the window until a piece of it finished.
// Work still running when the application object goes is waited for there.
QThreadPool* shared();

// Runs work on the shared pool below the window's thread, so that a window
// with every core busy in the background still answers at once.
void start(std::function<void()> work, int priority = 0);

// Puts the calling thread below the window's thread, for work handed to the
// shared pool some other way. Once per thread; nothing on the window's thread.
void lowerThisThread();

} // namespace vt::WorkPool
