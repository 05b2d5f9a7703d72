#include "library/PositionIndex.h"

#include "platform/InParts.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace vt {

namespace {

// Items a thread walks when all of a large list is looked for.
constexpr qsizetype kWalkedPerThread = 8192;

} // namespace

void PositionIndex::build(const Items& items, quint64 revision) const
{
    if (m_builtFor == revision)
        return;
    const qsizetype count = items.size();
    // Each item's share, on several threads; then each share filled in list
    // order on a thread of its own, so the first of an id held twice wins.
    std::vector<quint8> itemShares(static_cast<std::size_t>(count));
    inParts(count, kWalkedPerThread, [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            itemShares[std::size_t(i)] = quint8(shareOf(items.at(i).id()));
    });
    const qsizetype perShare = count / qsizetype(kShares) + 1;
    inParts(qsizetype(kShares), count < kWalkedPerThread ? qsizetype(kShares) : 1,
        [&](qsizetype from, qsizetype to) {
            for (qsizetype s = from; s < to; ++s) {
                QHash<QUuid, qsizetype>& positions = m_positions[std::size_t(s)];
                positions.clear();
                positions.reserve(perShare);
                for (qsizetype i = 0; i < count; ++i)
                    if (itemShares[std::size_t(i)] == quint8(s) && !positions.contains(items.at(i).id()))
                        positions.insert(items.at(i).id(), i);
            }
        });
    m_builtFor = revision;
    ++m_builds;
}

qsizetype PositionIndex::indexed() const
{
    qsizetype count = 0;
    for (const QHash<QUuid, qsizetype>& positions : m_positions)
        count += positions.size();
    return count;
}

PositionIndex PositionIndex::of(const Items& items)
{
    PositionIndex index;
    index.build(items, 0);
    index.m_builtFor.reset();
    return index;
}

std::optional<qsizetype> PositionIndex::knownPositionOf(const Items& items, const QUuid& id) const
{
    const QHash<QUuid, qsizetype>& positions = share(id);
    const auto at = positions.constFind(id);
    if (at != positions.cend() && *at < items.size() && items.at(*at).id() == id)
        return *at;
    return std::nullopt;
}

std::optional<qsizetype> PositionIndex::positionOf(
    const Items& items, quint64 revision, const QUuid& id) const
{
    if (const std::optional<qsizetype> at = knownPositionOf(items, id))
        return at;
    // Built for this very list: the id is not in it.
    if (m_builtFor == revision)
        return std::nullopt;
    build(items, revision);
    return knownPositionOf(items, id);
}

QList<qsizetype> PositionIndex::positionsOf(
    const Items& items, quint64 revision, const QSet<QUuid>& ids) const
{
    QList<qsizetype> positions;
    if (ids.size() * 4 < items.size()) {
        for (const QUuid& id : ids)
            if (const std::optional<qsizetype> at = positionOf(items, revision, id))
                positions.append(*at);
        std::sort(positions.begin(), positions.end());
        return positions;
    }
    // An index made for an earlier list still serves while every item looked
    // for stands where it says: one moved, added or held twice since is found
    // somewhere else at least once, and then the index is made anew.
    const bool earlier = m_builtFor != revision && indexed() > 0;
    if (earlier && walk(items, ids, Walk::earlierIndex, positions))
        return positions;
    // Made now, the index serves the edits that follow, and tells the first
    // position of an id held twice.
    build(items, revision);
    walk(items, ids, indexed() == items.size() ? Walk::idsHeldOnce : Walk::firstOfEachID, positions);
    return positions;
}

bool PositionIndex::walk(
    const Items& items, const QSet<QUuid>& ids, Walk how, QList<qsizetype>& positions) const
{
    positions.clear();
    positions.reserve(ids.size());
    // Each thread walks its own range; the ranges are joined in order.
    const qsizetype parts = std::max<qsizetype>(1, items.size() / kWalkedPerThread);
    const qsizetype step = items.size() / parts;
    std::vector<QList<qsizetype>> found(static_cast<std::size_t>(parts));
    std::atomic<bool> misplaced = false;
    inParts(parts, 1, [&](qsizetype from, qsizetype to) {
        for (qsizetype part = from; part < to && !misplaced.load(std::memory_order_relaxed); ++part) {
            const qsizetype end = part + 1 == parts ? items.size() : (part + 1) * step;
            for (qsizetype i = part * step; i < end; ++i) {
                const QUuid& id = items.at(i).id();
                if (!ids.contains(id))
                    continue;
                if (how == Walk::idsHeldOnce || share(id).value(id, -1) == i)
                    found[std::size_t(part)].append(i);
                else if (how == Walk::earlierIndex)
                    misplaced.store(true, std::memory_order_relaxed);
            }
        }
    });
    if (misplaced)
        return false;
    for (const QList<qsizetype>& part : found)
        positions.append(part);
    return true;
}

} // namespace vt
