#include "library/PositionIndex.h"

#include <algorithm>

namespace vt {

std::optional<qsizetype> PositionIndex::positionOf(
    const Items& items, quint64 revision, const QUuid& id) const
{
    auto found = [&]() -> std::optional<qsizetype> {
        const auto at = m_positions.constFind(id);
        if (at != m_positions.cend() && *at < items.size() && items.at(*at).id() == id)
            return *at;
        return std::nullopt;
    };
    if (const std::optional<qsizetype> at = found())
        return at;
    // Built for this very list: the id is not in it.
    if (m_builtFor == revision)
        return std::nullopt;
    m_positions.clear();
    m_positions.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        if (!m_positions.contains(items.at(i).id()))
            m_positions.insert(items.at(i).id(), i);
    m_builtFor = revision;
    return found();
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
    // An index built for this very list with an entry per item says no id is there twice.
    if (m_builtFor == revision && m_positions.size() == items.size()) {
        for (qsizetype i = 0; i < items.size(); ++i)
            if (ids.contains(items.at(i).id()))
                positions.append(i);
        return positions;
    }
    QSet<QUuid> seen;
    seen.reserve(ids.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QUuid& id = items.at(i).id();
        if (!ids.contains(id))
            continue;
        const qsizetype before = seen.size();
        seen.insert(id);
        if (seen.size() != before)
            positions.append(i);
    }
    return positions;
}

} // namespace vt
