#pragma once

#include "catalog/CatalogSaveModel.h"
#include "library/ImageLibrary.h"

#include <QHash>
#include <QSet>
#include <QUuid>

#include <array>
#include <vector>

namespace vt {

// Tells whether the library differs from the last saved catalog in anything the
// user cares about. The answer is kept as edits happen: an update compares only
// the items the changes since the last update touched, so one edit costs in
// proportion to itself, not to the catalog.
class CatalogChangeTracker {
private:
    // The library's values the last update saw. The edit maps are known by
    // their revisions only: holding them would make every edit copy them.
    struct Seen {
        ImageLibrary::Items items;
        // The library and the revision of its items `items` are.
        const ImageLibrary* library = nullptr;
        quint64 itemsRevision = 0;
        std::array<quint64, 6> editRevisions {};
        ImageLibrary::IDSet followed;
        int recheck = 0;
    };

public:
    // Fewer items than this per thread are compared on the calling thread.
    static constexpr qsizetype kComparedPerThread = 4096;
    // Fewer items than this per thread are compared with the baseline on the
    // calling thread: each costs misses of the cache in the edit maps and the
    // saved values, where a place in the list costs one.
    static constexpr qsizetype kItemsComparedPerThread = 1024;

    // The library as an update saw it at one moment.
    class Moment {
        friend class CatalogChangeTracker;
        Seen m_seen;
    };

    // Starts again from a saved baseline; the next update compares everything.
    void reset(CatalogSaveModel::Baseline baseline);

    // The library now, after bringing the answer up to date with it.
    Moment moment(const ImageLibrary& lib);
    // Starts again from the baseline of what the library was at `saved`, as a
    // save of that moment wrote it: nothing differs then, so the next update
    // compares only what changed since that moment.
    void resetToSaved(CatalogSaveModel::Baseline baseline, const Moment& saved);

    // Brings the answer up to date with the library and returns it.
    bool update(const ImageLibrary& lib);

    const CatalogSaveModel::Baseline& baseline() const { return m_baseline; }
    // How often an update compared every item.
    int fullComparisons() const { return m_fullComparisons; }
    // How often an update walked every place to find the changed ones.
    int itemWalks() const { return m_itemWalks; }
    // How many items all updates compared with the baseline.
    qsizetype comparedItems() const { return m_comparedItems; }
    // How many of them were looked for in the library's index of positions.
    qsizetype indexLookups() const { return m_indexLookups; }
    // How many items a full comparison looked for among the saved annotations'
    // ids: only those out of their saved place are.
    qsizetype savedSetLookups() const { return m_savedSetLookups; }

    // The same answer by comparing every item with the baseline.
    static bool compareAll(const ImageLibrary& lib, const CatalogSaveModel::Baseline& baseline);

private:
    static std::array<quint64, 6> editRevisions(const ImageLibrary& lib);
    void touchedEdits(const ImageLibrary& lib, QSet<QUuid>& touched) const;
    // The places where the two lists of one size hold other values, in order;
    // gives how many more items than before stand out of their saved place.
    qsizetype changedPlaces(const ImageLibrary::Items& before, const ImageLibrary::Items& now,
        std::vector<qsizetype>& places) const;
    // As changedPlaces, where the lists may differ only at `candidates`.
    qsizetype changedPlacesAmong(const ImageLibrary::Items& before, const ImageLibrary::Items& now,
        const QList<qsizetype>& candidates, std::vector<qsizetype>& places)
        const; // The items of the list now that no longer hold the value they had: of
    // those at `places` (where the two lists differ), the ones whose value
    // is not found at another of them. An item moved keeps its value. Where
    // such an item stands in the list now is put into `at` when known.
    static void changedValues(const ImageLibrary::Items& before, const ImageLibrary::Items& now,
        const std::vector<qsizetype>& places, QSet<QUuid>& touched, QHash<QUuid, qsizetype>& at);
    // How many of these items stand out of their saved place.
    qsizetype misplacedIn(const ImageLibrary::Items& items) const;
    void recomputeAll(const ImageLibrary& lib);
    // Puts each of `ids` into the differing items or takes it out. `at` tells
    // where some of them stand: only the others are looked for in the index.
    void compare(const ImageLibrary& lib, const QSet<QUuid>& ids, const QHash<QUuid, qsizetype>& at = {});
    // As compare, for distinct ids, where `placeOf(i)` tells where the i-th
    // may stand; the index is asked only when that place holds another item.
    template <class PlaceOf>
    void compareEach(const ImageLibrary& lib, const QList<QUuid>& list, const PlaceOf& placeOf);
    bool misplacedAt(qsizetype index, const QUuid& id) const;
    // Whether the item of this id (none when the library holds none) differs from the baseline.
    bool differs(const QUuid& id, const ImageAsset* item, const ImageLibrary& lib) const;

    CatalogSaveModel::Baseline m_baseline;
    bool m_fresh = false;
    Seen m_seen;
    qsizetype m_misplaced = 0;
    QSet<QUuid> m_differing;
    bool m_followedDiffer = false;
    int m_fullComparisons = 0;
    int m_itemWalks = 0;
    qsizetype m_comparedItems = 0;
    qsizetype m_indexLookups = 0;
    qsizetype m_savedSetLookups = 0;
};

} // namespace vt
