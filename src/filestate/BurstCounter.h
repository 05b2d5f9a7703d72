#pragma once

#include <QList>

namespace vt {

// Tells when watcher batches come so thick that checking the whole catalog is
// cheaper than checking the changed items one by one: more than 500 items
// within the last 3 s. A value owned by the catalog's watching.
struct BurstCounter {
    struct Count {
        double at = 0; // seconds on a steady clock
        qint64 count = 0;
    };
    QList<Count> recent;

    static constexpr double kWindowSeconds = 3;
    static constexpr qint64 kLimit = 500;

    // Adds a batch's count at `now`; true when the last 3 s hold more than 500.
    bool add(qint64 count, double now);
};

} // namespace vt
