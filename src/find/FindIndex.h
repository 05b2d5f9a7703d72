#pragma once

#include "find/FindRecord.h"
#include "find/FindRecords.h"
#include "find/FindTexts.h"
#include "library/EditSnapshot.h"
#include "library/ImageAsset.h"
#include "library/LibraryServices.h"

#include <QHash>
#include <QList>
#include <QUuid>

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace vt {

// What the find records of a catalog's items cost to make, kept between runs:
// each item's texts, folded both ways (every distinct text once, in
// FindTexts), and its capture date. A run brings it up to date from its
// copies of the items and the unsaved edits, and makes again only the entries
// of items that changed since: their stored value (the facts stamp, which
// every new record of the item moves, and a new location zone alone does not:
// the date the index keeps is the moment's, which looked that zone up) or kind, or their searched unsaved
// edits; and every capture date again when the time-zone data or the GPS
// trust changed. The catalog makes it ahead when it opens, so that its first
// find makes none. The fixed values and numbers cost little: each run reads
// them from the item. About 24 bytes an item, 5 a text and the distinct
// texts. It also holds, for each text, the entries that hold it, and each
// entry's rating, so that a run tries a term on the texts and reads off the
// items that may match rather than walking every record: 4 bytes a text an
// entry, 12 a distinct text, 1 an entry, once a find has wanted them. Not thread-safe: its owner locks it.
class FindIndex {
public:
    // Capture dates are worked out as `services` have them; their moments'
    // version changes whenever dates may move while the items stay the same
    // (none means they never do).
    explicit FindIndex(LibraryServices services = {});
    ~FindIndex();
    FindIndex(const FindIndex&) = delete;
    FindIndex& operator=(const FindIndex&) = delete;

    // Afterwards entry i is that of items[i]; `ratings` are the unsaved ones,
    // which win over the items'.
    void update(
        const QList<ImageAsset>& items, const EditSnapshot& edits, const QHash<QUuid, int>& ratings = {});
    // Gives the record the part of entry i: its capture date or its texts,
    // which it borrows from the index until the next update.
    void fill(FindRecord& record, qsizetype i, FindRecord::Part part) const;

    qsizetype size() const { return qsizetype(m_entries.size()); }
    const FindTexts& texts() const { return m_texts; }
    // From the next update on, the index also holds what follows: the first
    // find asks for it, so that a catalog nobody searches does not hold it.
    void wantHolders();
    bool hasHolders() const { return m_holdersMade; }
    // The positions of the entries holding a text, ascending (twice where an
    // entry holds it twice), and the keys it is held under, one bit each.
    std::span<const std::uint32_t> holders(FindTexts::Id id) const;
    std::uint64_t keysOf(FindTexts::Id id) const { return m_keysOf[id]; }
    // The rating the record of entry i holds; none when a byte cannot hold it.
    std::optional<int> rating(qsizetype i) const;
    // Records the runs walked with this index, for tests; any thread.
    void noteWalked(std::uint64_t records) const { m_walked += records; }
    std::uint64_t recordsWalked() const { return m_walked.load(); }
    // Entries made, and capture dates worked out, since the index was made.
    // Any thread.
    std::uint64_t entriesMade() const { return m_entriesMade.load(); }
    std::uint64_t datesMade() const { return m_datesMade.load(); }
    // Bytes held, as allocated.
    std::size_t bytes() const;

private:
    struct Entry {
        quint64 stamp = 0;
        qint64 date = 0;
        std::uint32_t textsAt = 0; // in m_ids and m_keys
        std::uint16_t textCount = 0;
        std::uint8_t kind = 0;
        bool hasDate = false;
    };
    // What one update keeps while it makes entries.
    struct Making;
    // The entries of the items at these positions, made anew.
    void makeEntries(const QList<ImageAsset>& items, const EditSnapshot& edits,
        const std::vector<qsizetype>& positions, std::vector<Entry>& entries);
    Entry made(const ImageAsset& item, const EditSnapshot& edits, Making& making, FindTexts& texts,
        std::vector<FindTexts::Id>& ids, std::vector<std::uint8_t>& keys);
    // The capture dates of the entries at these positions.
    void setDates(
        const QList<ImageAsset>& items, const std::vector<qsizetype>& positions, std::vector<Entry>& entries);
    void setDate(Entry& entry, const ImageAsset& item);
    // Lets go of the texts no entry holds any more.
    void compact();
    // The holders and keys of every text, from the entries.
    void makeHolders();
    void setRatings(const QList<ImageAsset>& items, const QHash<QUuid, int>& ratings);

    std::vector<Entry> m_entries;
    // Those of the entries, let go of elsewhere: the index may hold them last.
    QList<ImageAsset> m_items;
    std::vector<FindTexts::Id> m_ids;
    std::vector<std::uint8_t> m_keys;
    std::size_t m_heldTexts = 0; // of m_ids, those entries hold
    FindTexts m_texts;
    std::vector<std::uint32_t> m_holdersAt; // in m_holders, for each text and one past
    std::vector<std::uint32_t> m_holders;
    std::vector<std::uint64_t> m_keysOf;
    bool m_holdersWanted = false;
    bool m_holdersMade = false;
    static constexpr std::int8_t kNoRating = INT8_MIN;
    std::vector<std::int8_t> m_ratings;
    QHash<QUuid, int> m_editedRatings; // those m_ratings were set with
    EditSnapshot m_edits; // the searched edits the entries were made with
    std::optional<std::uint64_t> m_version;
    LibraryServices m_services;
    std::atomic<std::uint64_t> m_entriesMade { 0 };
    std::atomic<std::uint64_t> m_datesMade { 0 };
    mutable std::atomic<std::uint64_t> m_walked { 0 };
};

} // namespace vt
