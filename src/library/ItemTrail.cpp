/*
 * Keeps a bounded history of which list positions changed at each revision, and joins neighbouring
 * steps to answer for a longer span. An answer without a value means the changes are unknown,
 * while an empty list means nothing changed. The entries must be noted with rising revisions,
 * since lookups search them by halving. Old entries leave from the front, so spans that start too
 * far back become unknown.
 */
#include "library/ItemTrail.h"

#include "platform/InParts.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace vt {

namespace {

// The positions where the two lists of one size hold other values, in order,
// or none when there are more than `limit`. Only pointers are compared, part
// by part on several threads at a million items.
std::optional<QList<qsizetype>> changedPositions(
    const QList<ImageAsset>& old, const QList<ImageAsset>& now, qsizetype limit)
{
    struct Part {
        qsizetype from = 0;
        QList<qsizetype> positions;
    };
    std::mutex joining;
    std::vector<Part> parts;
    // Shared by the threads, so the limit holds for the whole list and not for each part.
    std::atomic<qsizetype> found { 0 };
    std::atomic<bool> tooMany { false };
    const ImageAsset* before = old.constData();
    const ImageAsset* after = now.constData();
    inParts(now.size(), ItemTrail::kComparedPerThread, [&](qsizetype from, qsizetype to) {
        Part part { from, {} };
        // A late look at the flag costs only a few extra comparisons, so relaxed order is enough.
        for (qsizetype i = from; i < to && !tooMany.load(std::memory_order_relaxed); ++i) {
            if (after[i].sharesValueWith(before[i]))
                continue;
            // fetch_add gives the count before this change: with a limit of 64, the 64th change
            // sees 63 and is listed, the 65th sees 64 and ends the search.
            if (found.fetch_add(1, std::memory_order_relaxed) >= limit) {
                tooMany = true;
                break;
            }
            part.positions.append(i);
        }
        const std::lock_guard lock(joining);
        parts.push_back(std::move(part));
    });
    if (tooMany)
        return std::nullopt;
    // Parts arrive in the order their threads finish; sorting them by start makes the joined
    // positions ascend.
    std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.from < b.from; });
    QList<qsizetype> positions;
    positions.reserve(found.load());
    for (const Part& part : parts)
        positions.append(part.positions);
    return positions;
}

} // namespace

void ItemTrail::note(quint64 revision, const QList<ImageAsset>& old, const QList<ImageAsset>& now)
{
    Entry entry;
    entry.revision = revision;
    // The limit is an eighth of the list but at least 64: 80,000 items allow 10,000 changes, 400
    // items allow 64.
    if (&old != &now && old.size() == now.size()) {
        if (old.isSharedWith(now)) {
            entry.known = true;
        } else if (std::optional<QList<qsizetype>> positions
            = changedPositions(old, now, std::max(kAlwaysListed, now.size() / kListedShare))) {
            entry.known = true;
            entry.positions = std::move(*positions);
        }
    }
    // Must come before the move below, which takes the positions out of `entry`.
    m_positions += entry.positions.size();
    m_entries.push_back(std::move(entry));
    // The newest entry stays even if it alone exceeds the position budget.
    while (m_entries.size() > kMaxEntries || (m_positions > kMaxPositions && m_entries.size() > 1)) {
        m_positions -= m_entries.front().positions.size();
        m_entries.pop_front();
    }
}

std::optional<QList<qsizetype>> ItemTrail::changedBetween(quint64 from, quint64 to) const
{
    if (from == to)
        return QList<qsizetype>();
    if (to < from)
        return std::nullopt;
    // An entry describes the step into its revision, so going from 5 to 8 needs entries 6, 7 and
    // 8.
    auto it = std::lower_bound(m_entries.cbegin(), m_entries.cend(), from + 1,
        [](const Entry& entry, quint64 revision) { return entry.revision < revision; });
    QList<qsizetype> positions;
    // Every revision in between needs its own entry.
    quint64 expected = from + 1;
    int entries = 0;
    for (; it != m_entries.cend() && it->revision <= to; ++it, ++expected, ++entries) {
        if (it->revision != expected || !it->known)
            return std::nullopt;
        positions.append(it->positions);
    }
    // Catches entries lacking at the end: with only 6 and 7 found for 5 to 8, `expected` stops at
    // 8 instead of 9.
    if (expected != to + 1)
        return std::nullopt;
    // A single entry is already in order without repeats; several may list the same position.
    if (entries > 1) {
        std::sort(positions.begin(), positions.end());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    }
    return positions;
}

} // namespace vt
