#pragma once

namespace vt {

// Qt's painting shares large fills and smooth scalings with threads of its
// own, made when they are first needed. Made in the first drawing of a large
// catalog's window, they waited on the memory map while the opening's workers
// allocated, and the window's first turn waited for them. Main thread, at
// the launch, before any catalog is read; needs the GUI application. Qt lets
// them go after 30 s without work.
namespace PaintThreads {

void start();

} // namespace PaintThreads
} // namespace vt
