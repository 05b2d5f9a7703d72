#pragma once

#include <QHash>
#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace vt {

// Lets go of a large list on a thread of its own when the caller holds its
// last reference: freeing a million elements, each a block of its own, would
// take a turn of the main thread. A list shared with another holder, or a short
// one, is let go of here at once, which costs nothing worth moving. The
// elements must be safe to destroy on another thread.
namespace ReleaseElsewhere {

// Lists shorter than this are let go of where they are.
inline constexpr qsizetype kShortList = 16384;
// A list is freed from its end this many elements at a time.
inline constexpr qsizetype kSlice = 16384;

// Runs `release` on the releasing thread, after what was handed over before.
void run(std::function<void()> release);
// Returns once everything handed over so far is let go of: before the process
// ends, whose teardown destroys what the elements' destructors use.
void waitForDone();
// From now on the lists and hashes handed over, and what is left of those
// being freed, are kept instead: the process ends, and the system takes its
// memory back at once, where freeing a million items took seconds of a quit.
void endOfProcess();
bool processEnds();
// Keeps `held` until the process ends.
void keepToTheEnd(std::shared_ptr<void> held);

template <class T> void list(QList<T>&& list)
{
    QList<T> held = std::move(list);
    if (held.size() < kShortList || !held.isDetached())
        return;
    // A std::function must be copyable: the list goes in a shared holder that
    // the one task empties.
    auto box = std::make_shared<QList<T>>(std::move(held));
    run([box] {
        while (!box->isEmpty()) {
            if (processEnds()) {
                keepToTheEnd(box);
                return;
            }
            const qsizetype slice = std::min(box->size(), kSlice);
            box->remove(box->size() - slice, slice);
        }
        *box = QList<T>();
    });
}

// The same for a hash: a million entries, each a node of keys and values
// that own blocks of their own, took as long to free as such a list.
template <class K, class V> void hash(QHash<K, V>&& hash)
{
    QHash<K, V> held = std::move(hash);
    if (held.size() < kShortList || !held.isDetached())
        return;
    auto box = std::make_shared<QHash<K, V>>(std::move(held));
    run([box] {
        if (processEnds())
            keepToTheEnd(box);
        else
            *box = QHash<K, V>();
    });
}

// Replaces `held` with `value`, letting go of the old list elsewhere.
template <class T> void replace(QList<T>& held, const QList<T>& value)
{
    QList<T> old = std::exchange(held, value);
    list(std::move(old));
}

} // namespace ReleaseElsewhere
} // namespace vt
