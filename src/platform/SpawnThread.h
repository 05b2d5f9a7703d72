#pragma once

#include <functional>

#include <sys/types.h>

namespace vt {

// The one thread that forks the application's children. A child's parent-death
// signal follows the thread that forked it, not the process, and the pool
// threads that start children end when they have been idle a while; this thread
// lives as long as the process, so a child tied to it ends exactly when the
// application does. Its signals stay blocked, so no handler of ours runs in a
// child before that child has reset them.
namespace SpawnThread {

// Forks on the spawn thread and runs `inChild` in the child, which may only make
// async-signal-safe calls and must end in exec or _exit. Returns the child's
// process id to the caller, or -1 with errno set. Any thread; blocks until forked.
pid_t fork(const std::function<void()>& inChild);

} // namespace SpawnThread
} // namespace vt
