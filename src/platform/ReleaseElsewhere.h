#pragma once

#include <QHash>
#include <QList>
#include <QtGlobal>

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

// Runs `release` on the releasing thread, after what was handed over before.
void run(std::function<void()> release);
// Returns once everything handed over so far is let go of: before the process
// ends, whose teardown destroys what the elements' destructors use.
void waitForDone();

template <class T> void list(QList<T>&& list)
{
    QList<T> held = std::move(list);
    if (held.size() < kShortList || !held.isDetached())
        return;
    // A std::function must be copyable: the list goes in a shared holder that
    // the one task empties.
    auto box = std::make_shared<QList<T>>(std::move(held));
    run([box] { *box = QList<T>(); });
}

// The same for a hash: a million entries, each a node of keys and values
// that own blocks of their own, took as long to free as such a list.
template <class K, class V> void hash(QHash<K, V>&& hash)
{
    QHash<K, V> held = std::move(hash);
    if (held.size() < kShortList || !held.isDetached())
        return;
    auto box = std::make_shared<QHash<K, V>>(std::move(held));
    run([box] { *box = QHash<K, V>(); });
}

// Replaces `held` with `value`, letting go of the old list elsewhere.
template <class T> void replace(QList<T>& held, const QList<T>& value)
{
    QList<T> old = std::exchange(held, value);
    list(std::move(old));
}

} // namespace ReleaseElsewhere
} // namespace vt
