#pragma once

#include <thread>

namespace vt {

// Qt's painting shares large fills and smooth scalings with threads of its
// own, made when they are first needed. Made in the first drawing of a large
// catalog's window, they waited on the memory map while the opening's workers
// allocated, and the window's first turn waited for them. This makes them at
// the launch, before any catalog is read, on a thread of its own so that the
// launch does not wait; not on a worker, as they would take its lowered
// niceness. Qt lets them go after 30 s without work. Made on the main thread
// once the GUI application is; it waits for the making when it goes.
class PaintThreads {
public:
    PaintThreads();
    ~PaintThreads();
    PaintThreads(const PaintThreads&) = delete;
    PaintThreads& operator=(const PaintThreads&) = delete;

private:
    std::thread m_maker;
};

} // namespace vt
