#pragma once

#include "library/ImageAsset.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <array>
#include <optional>

namespace vt {

// Where the items of a list stand, by id: the first position of an id held
// twice. Built once for a revision of the list, the first time an id is not
// where the index last saw it. One thread, but for `knownPositionOf`.
class PositionIndex {
public:
    using Items = QList<ImageAsset>;

    // Where the index last saw the item, if it is still there. Never changes
    // the index, so several threads may ask at once while the list and the
    // index stay as they are; an id it misses is asked again through `positionOf`.
    std::optional<qsizetype> knownPositionOf(const Items& items, const QUuid& id) const;

    std::optional<qsizetype> positionOf(const Items& items, quint64 revision, const QUuid& id) const;
    // In list order. Few ids are found through the index, so an edit of one
    // item does not walk the whole list.
    QList<qsizetype> positionsOf(const Items& items, quint64 revision, const QSet<QUuid>& ids) const;

    // How many times the index was made.
    int builds() const { return m_builds; }

    // The share of the index that holds an id. Taken from the top bits of the
    // id's mixed hash: an id's hash in a share's own table is the same hash
    // with the seed folded in, so shares by its low bits left each table
    // fifteen of every sixteen buckets empty and its look-ups long.
    static std::size_t shareOf(const QUuid& id)
    {
        static_assert(kShares == 16);
        return std::size_t((quint64(qHash(id)) * 0x9E3779B97F4A7C15ull) >> 60);
    }

    // The index of a list made ahead, on any thread, before the list has a
    // revision; madeFor() then gives it the revision the list took.
    static PositionIndex of(const Items& items);
    void madeFor(quint64 revision) { m_builtFor = revision; }

private:
    enum class Walk {
        idsHeldOnce, // the index is of this list, which holds each id once
        firstOfEachID, // the index is of this list
        earlierIndex, // the index is of an earlier list: an item elsewhere fails the walk
    };

    void build(const Items& items, quint64 revision) const;
    // The positions of the items with these ids, in list order; false, with
    // nothing found, when an earlier index put an item elsewhere.
    bool walk(const Items& items, const QSet<QUuid>& ids, Walk how, QList<qsizetype>& positions) const;

    // The positions in shares by the id's hash, each filled on a thread of
    // its own: one table of a million items took a fifth of a second to fill.
    static constexpr std::size_t kShares = 16;
    const QHash<QUuid, qsizetype>& share(const QUuid& id) const { return m_positions[shareOf(id)]; }
    qsizetype indexed() const;
    mutable std::array<QHash<QUuid, qsizetype>, kShares> m_positions;
    // The revision of the list the index was built from.
    mutable std::optional<quint64> m_builtFor;
    mutable int m_builds = 0;
};

} // namespace vt
