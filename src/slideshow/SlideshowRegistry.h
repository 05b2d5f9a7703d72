#pragma once

#include <QList>

namespace vt {

class SlideshowController;

// The shows running in this process, held weakly: start adds a controller,
// stop removes it. Main thread.
namespace SlideshowRegistry {
void add(SlideshowController* show);
void remove(SlideshowController* show);
bool contains(const SlideshowController* show);
// The running controllers that still exist, in the order they started.
QList<SlideshowController*> running();
} // namespace SlideshowRegistry

} // namespace vt
