#pragma once

#include <QTimer>

#include <functional>

namespace vt {

// Hands the heap's free pages back once the background work that followed an
// opening has ended. That work (find records, sort keys, zone lookups, file
// checks ...) makes its temporaries on every worker thread's heap, and what
// they let go of stays there free, resident, long after the opening's own
// give-back: about 300 bytes an item in a large catalog. Looks now and then
// from the main thread; gives back once, at the first look that finds the
// work over.
class IdleGiveBack {
public:
    struct Seams {
        // Whether the background work is over; empty: the global thread pool has no thread at work.
        std::function<bool()> idle;
        // Empty: HeapGrowth::giveBack on the releasing thread, after what was handed over to it.
        std::function<void()> giveBack;
    };

    explicit IdleGiveBack(Seams seams = {});
    IdleGiveBack(const IdleGiveBack&) = delete;
    IdleGiveBack& operator=(const IdleGiveBack&) = delete;

    // Starts looking; while it looks already, nothing changes.
    void arm();
    bool armed() const { return m_armed; }
    // One look: gives back when armed and the work is over; true when it did.
    bool look();

    static constexpr int kLookEveryMs = 250;

private:
    Seams m_seams;
    QTimer m_timer;
    bool m_armed = false;
};

} // namespace vt
