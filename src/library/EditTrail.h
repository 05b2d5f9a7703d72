#pragma once

#include <QList>
#include <QSet>
#include <QUuid>

#include <array>
#include <deque>

namespace vt {

// The items whose unsaved edits an assignment changed, by the revision of the
// edit map it gave, so that a reader can learn what changed since it last
// looked without keeping or comparing whole maps. Only the latest entries are
// kept; a revision without an entry is unknown and the reader compares anew.
// Main thread only, like the library that holds it.
class EditTrail {
public:
    enum class Map { ratings, captions, orientations, places, texts, lists };

    void note(Map map, quint64 revision, QList<QUuid> ids);

    // Adds to `into` the items changed by the revisions of `map` after `from` up
    // to `to`; false when one of those revisions has no entry.
    bool changedBetween(Map map, quint64 from, quint64 to, QSet<QUuid>& into) const;

private:
    struct Entry {
        quint64 revision = 0;
        QList<QUuid> ids;
    };
    static constexpr int kMaps = 6;
    static constexpr qsizetype kMaxEntries = 64;
    static constexpr qsizetype kMaxIDs = 1 << 21;

    std::array<std::deque<Entry>, kMaps> m_entries;
    qsizetype m_ids = 0;
};

} // namespace vt
