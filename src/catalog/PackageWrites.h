#pragma once

#include "platform/SerialQueue.h"
#include "platform/WorkGroup.h"

#include <functional>

namespace vt {

// Writes into catalog packages that quitting waits for. Marker writes run on
// the catalog's serial queue through run(); a save in flight is counted too
// (the document enters the group for the length of its write), so quitting
// does not cut a save short.
namespace PackageWrites {

// The label of every catalog's package queue.
inline constexpr const char* queueLabel = "Vantorelle.package-writes";

// The process-wide group of writes submitted and not yet finished.
WorkGroup& pending();

// Enters pending(), runs the body on the queue, leaves once it has returned
// (also when it throws). Returns at once.
void run(SerialQueue& queue, std::function<void()> body);

// Quitting: waits up to the limit; true when every write finished.
bool waitBeforeQuitting(std::chrono::milliseconds limit = std::chrono::seconds(3));

} // namespace PackageWrites
} // namespace vt
