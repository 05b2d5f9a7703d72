/*
 * Keeps a bounded queue of changed items for each edit map and answers from it what changed
 * between two revisions. Entries join at the back and leave at the front, so a map must be noted
 * in rising order of revision for the binary search to work. The running id total spans all the
 * queues and has to follow each push and pop.
 */
#include "library/EditTrail.h"

#include <algorithm>

namespace vt {

void EditTrail::note(Map map, quint64 revision, QList<QUuid> ids)
{
    std::deque<Entry>& entries = m_entries[std::size_t(map)];
    m_ids += ids.size();
    entries.push_back(Entry { revision, std::move(ids) });
    if (entries.size() > std::size_t(kMaxEntries)) {
        m_ids -= entries.front().ids.size();
        entries.pop_front();
    }
    // Too many kept: this map's older entries go first, then the other maps'.
    while (m_ids > kMaxIDs && entries.size() > 1) {
        // The entry just noted stays even when it alone holds more than the 2097152 ids allowed.
        m_ids -= entries.front().ids.size();
        entries.pop_front();
    }
    for (std::deque<Entry>& list : m_entries) {
        while (m_ids > kMaxIDs && &list != &entries && !list.empty()) {
            m_ids -= list.front().ids.size();
            list.pop_front();
        }
    }
}

bool EditTrail::changedBetween(Map map, quint64 from, quint64 to, QSet<QUuid>& into) const
{
    if (from == to)
        return true;
    if (to < from)
        return false;
    const std::deque<Entry>& entries = m_entries[std::size_t(map)];
    auto it = std::lower_bound(entries.cbegin(), entries.cend(), from + 1,
        [](const Entry& entry, quint64 revision) { return entry.revision < revision; });
    // Every revision in between needs its own entry.
    quint64 expected = from + 1;
    // From 5 to 8 the entries 6, 7 and 8 are needed. Without 7, entry 8 meets an expected 7 and
    // fails here; without 8, the loop ends with 8 expected instead of 9 and the check below fails.
    // Nothing has been added to `into` by then.
    for (; it != entries.cend() && it->revision <= to; ++it, ++expected) {
        if (it->revision != expected)
            return false;
    }
    if (expected != to + 1)
        return false;
    const auto first = std::lower_bound(entries.cbegin(), entries.cend(), from + 1,
        [](const Entry& entry, quint64 revision) { return entry.revision < revision; });
    qsizetype count = 0;
    for (it = first; it != entries.cend() && it->revision <= to; ++it)
        count += it->ids.size();
    // Grown once: an edit of every item brings them all.
    into.reserve(into.size() + count);
    for (it = first; it != entries.cend() && it->revision <= to; ++it)
        for (const QUuid& id : it->ids)
            into.insert(id);
    return true;
}

} // namespace vt
