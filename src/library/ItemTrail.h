#pragma once

#include "library/ImageAsset.h"

#include <QList>

#include <deque>
#include <optional>

namespace vt {

// Which positions each assignment of the library's items changed, by the
// revision of the list it gave, so that a view holding an earlier list learns
// what to look at without comparing every item. An assignment that changed the
// count, or too many items to be worth listing, has no entry: a reader whose
// range holds one compares anew, as it does past the oldest entry kept.
// Main thread only, like the library that holds it.
class ItemTrail {
public:
    // More changed items than this share of the list are not listed.
    static constexpr qsizetype kListedShare = 8;
    static constexpr qsizetype kAlwaysListed = 64;
    // Fewer items than this per thread are compared on the calling thread.
    static constexpr qsizetype kComparedPerThread = 131072;

    // An assignment of `now` in place of `old`, giving the list `revision`.
    // The positions are those whose item is no longer the same value; with
    // `old` being `now` itself (a change made in place) nothing is known.
    void note(quint64 revision, const QList<ImageAsset>& old, const QList<ImageAsset>& now);

    // The positions, in order and each once, at which the list of revision
    // `to` may hold another item than the list of revision `from`; the items
    // at every other position are the same values. None when an assignment in
    // between has no entry.
    std::optional<QList<qsizetype>> changedBetween(quint64 from, quint64 to) const;

private:
    struct Entry {
        quint64 revision = 0;
        bool known = false;
        QList<qsizetype> positions;
    };
    static constexpr std::size_t kMaxEntries = 64;
    static constexpr qsizetype kMaxPositions = 1 << 20;

    std::deque<Entry> m_entries;
    qsizetype m_positions = 0;
};

} // namespace vt
