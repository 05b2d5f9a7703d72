#include "library/PositionIndex.h"

#include "platform/InParts.h"

#include <algorithm>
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
    m_positions.clear();
    m_positions.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        if (!m_positions.contains(items.at(i).id()))
            m_positions.insert(items.at(i).id(), i);
    m_builtFor = revision;
}

std::optional<qsizetype> PositionIndex::knownPositionOf(const Items& items, const QUuid& id) const
{
    const auto at = m_positions.constFind(id);
    if (at != m_positions.cend() && *at < items.size() && items.at(*at).id() == id)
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
    positions.reserve(ids.size());
    // Made now, the index serves the edits that follow, and tells the first
    // position of an id held twice. Each thread walks its own range; the
    // ranges are joined in order.
    build(items, revision);
    const bool exact = m_positions.size() == items.size();
    const qsizetype parts = std::max<qsizetype>(1, items.size() / kWalkedPerThread);
    const qsizetype step = items.size() / parts;
    std::vector<QList<qsizetype>> found(static_cast<std::size_t>(parts));
    inParts(parts, 1, [&](qsizetype from, qsizetype to) {
        for (qsizetype part = from; part < to; ++part) {
            const qsizetype end = part + 1 == parts ? items.size() : (part + 1) * step;
            for (qsizetype i = part * step; i < end; ++i) {
                const QUuid& id = items.at(i).id();
                if (ids.contains(id) && (exact || m_positions.value(id) == i))
                    found[std::size_t(part)].append(i);
            }
        }
    });
    for (const QList<qsizetype>& part : found)
        positions.append(part);
    return positions;
}

} // namespace vt
