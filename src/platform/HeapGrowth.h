#pragma once

namespace vt::HeapGrowth {

// Lets the heap grow and shrink in steps of 64 MB rather than a page or two at
// a time. Opening a large catalog makes millions of small blocks on several
// threads at once; growing the heap by little steps cost a third of the
// opening in page faults and in the threads waiting for each other's. Called
// once, first thing in the process; the benches call it too, so that they
// measure what the application runs.
void growInLargeSteps();

// The step.
inline constexpr int kStepBytes = 64 * 1024 * 1024;

} // namespace vt::HeapGrowth
