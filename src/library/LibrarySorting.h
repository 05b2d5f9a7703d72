#pragma once

#include "library/ImageAsset.h"
#include "library/SortField.h"

#include <QList>
#include <QTimer>

#include <cstdint>
#include <optional>

namespace vt {

class ImageLibrary;

// The sort of one library's items: the commands, the sort itself off the main
// thread, and the check that drops a sort the items no longer follow. Owned by
// the library; main thread.
class LibrarySorting {
public:
    explicit LibrarySorting(ImageLibrary& library);
    LibrarySorting(const LibrarySorting&) = delete;
    LibrarySorting& operator=(const LibrarySorting&) = delete;

    // The commands: each sorts and records the order before as one undo step;
    // nothing while an add scans.
    void setField(SortField field);
    void setAscending(bool ascending);
    void set(SortField field, bool ascending);
    // The sort an opened catalog remembered, unless it is sorted already.
    void restoreRemembered(std::optional<SortField> field, std::optional<bool> ascending);
    // Sorts the items by the current key in the background and applies the
    // result to the items as they are then.
    void apply(bool keepInView);
    // A burst of changes gives one check, after the last, that the sort holds.
    void orderMayHaveChanged();
    void checkStillHolds(std::uint64_t generation);
    // A sort still running must not overwrite an order put back.
    void retireRunning() { ++m_run; }

    int beingApplied() const { return m_beingApplied; }
    std::uint64_t checkGeneration() const { return m_checkGeneration; }
    // The latest generation whose check has ended, with or without dropping the sort.
    std::uint64_t checkedGeneration() const { return m_checkedGeneration; }

private:
    using Items = QList<ImageAsset>;
    template <class Set> void withUndo(const Set& set);
    // `sortedFrom` is the list the sort began with.
    void finish(const Items& result, std::uint64_t run, bool keepInView, const Items& sortedFrom);
    void dropBroken(SortField field, bool ascending, std::uint64_t generation);

    ImageLibrary& m_library;
    QTimer m_checkTimer;
    std::uint64_t m_run = 0;
    int m_beingApplied = 0;
    std::uint64_t m_checkGeneration = 0;
    std::uint64_t m_checkedGeneration = 0;
};

} // namespace vt
