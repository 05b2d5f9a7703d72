#pragma once

namespace vt::HeapGrowth {

// Lets the heap grow and shrink in steps of 64 MB rather than a page or two at
// a time while one of these lives. Opening a large catalog makes millions of
// small blocks on several threads at once; growing the heap by little steps
// cost a third of the opening in page faults and in the threads waiting for
// each other's. Held only while such work runs: with large steps every thread's
// heap keeps up to a step of freed memory, which after an opening was most of
// what the application held beyond its items. When the last one ends, steps
// are small again and what the heap holds free goes back to the system
// (giveBack(), on the releasing thread, after the lists let go of before).
class LargeSteps {
public:
    LargeSteps();
    ~LargeSteps();
    LargeSteps(const LargeSteps&) = delete;
    LargeSteps& operator=(const LargeSteps&) = delete;
};

// Hands the heap's free pages back to the system, in every thread's heap.
// Blocks while it walks them; any thread.
void giveBack();

// The step.
inline constexpr int kStepBytes = 64 * 1024 * 1024;
// The allocator's own step, in force outside LargeSteps.
inline constexpr int kSmallStepBytes = 128 * 1024;

} // namespace vt::HeapGrowth
