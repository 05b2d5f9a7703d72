#pragma once

#include <chrono>

namespace vt {

// Bounds the end of the process. Thread pools and queues wait for their work
// when they are destroyed, so a worker stuck in a blocking call (a hung drive,
// a FIFO no one writes to) would keep an application that has quit alive for
// ever, holding its single-instance lock. Once started, the process ends with
// the given status when it has not ended by itself within the limit; the
// system then releases the lock and ends the children.
namespace ExitDeadline {

void start(std::chrono::milliseconds limit, int status);

} // namespace ExitDeadline
} // namespace vt
