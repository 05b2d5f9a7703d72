/*
 * Sorts a library's items off the main thread and later tests whether they still follow the sort.
 * The commands go through withUndo, which calls apply; apply gives a copy of the items to the work
 * pool, and the result returns to finish as a queued call. Once no run is outstanding, finish
 * restarts a timer whose timeout leads to checkStillHolds and, if a pair is out of order, to
 * dropBroken. Two counters decide whether a late answer still counts: m_run for sorts and
 * m_checkGeneration for checks.
 */
#include "library/LibrarySorting.h"

#include "library/ImageLibrary.h"
#include "library/ItemOrder.h"
#include "platform/WorkPool.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace vt {

namespace {

// The sort runs ahead of the order check.
constexpr int kSortPriority = 1;
constexpr int kCheckPriority = 0;

} // namespace

LibrarySorting::LibrarySorting(ImageLibrary& library)
    : m_library(library)
{
    m_checkTimer.setSingleShot(true);
    // Starting a running QTimer restarts it, so the check comes 500 ms after the last change, not
    // after the first.
    m_checkTimer.setInterval(500);
    QObject::connect(
        &m_checkTimer, &QTimer::timeout, &m_checkTimer, [this] { checkStillHolds(m_checkGeneration); });
    // Mirrors the active sort into the remembered one. Clearing the field writes nothing here, so
    // the remembered sort outlives a dropped one.
    m_library.sortField.onDidSet([this](const std::optional<SortField>&) {
        if (m_library.sortField.get()) {
            m_library.lastSortField.set(m_library.sortField.get());
            m_library.lastSortAscending.set(m_library.sortAscending.get());
        }
    });
    m_library.sortAscending.onDidSet([this](const bool&) {
        if (m_library.sortField.get())
            m_library.lastSortAscending.set(m_library.sortAscending.get());
    });
}

// Sets the sort, starts it, and records the undo step of the order before.
// The sort starts first: the items keep their order until it is applied, and
// taking that order for the undo step costs as much as a sort's own work.
template <class Set> void LibrarySorting::withUndo(const Set& set)
{
    // Read before set() runs, because the observers installed in the constructor overwrite the
    // remembered sort as soon as a new one is set.
    const std::optional<SortField> field = m_library.sortField.get();
    const bool ascending = m_library.sortAscending.get();
    const std::optional<SortField> lastField = m_library.lastSortField.get();
    const bool lastAscending = m_library.lastSortAscending.get();
    set();
    apply(true);
    // finish arrives through the event loop, so it cannot run before this function returns and the
    // snapshot still holds the old order. The sort values are already the new ones, so the four
    // saved above replace them.
    OrderSnapshot before = m_library.orderSnapshot();
    before.sortField = field;
    before.sortAscending = ascending;
    before.lastSortField = lastField;
    before.lastSortAscending = lastAscending;
    m_library.setUndo(UndoableAction { UndoableAction::Reorder { std::move(before), true } });
    m_library.noteFindOrSort(QStringLiteral("Sort"));
}

void LibrarySorting::setField(SortField field)
{
    if (m_library.isScanning.get())
        return;
    withUndo([&] { m_library.sortField.set(field); });
}

void LibrarySorting::setAscending(bool ascending)
{
    if (m_library.isScanning.get())
        return;
    // With no active sort the direction is only stored: no run starts and no undo step is
    // recorded.
    if (!m_library.sortField.get()) {
        m_library.sortAscending.set(ascending);
        return;
    }
    withUndo([&] { m_library.sortAscending.set(ascending); });
}

void LibrarySorting::set(SortField field, bool ascending)
{
    if (m_library.isScanning.get())
        return;
    // Both values change inside one closure, so the command costs one run and one undo step rather
    // than two of each.
    withUndo([&] {
        m_library.sortField.set(field);
        m_library.sortAscending.set(ascending);
    });
}

void LibrarySorting::restoreRemembered(std::optional<SortField> field, std::optional<bool> ascending)
{
    // Writes only the remembered sort; sortField stays empty and no item moves. A missing
    // direction counts as ascending.
    if (!field || m_library.sortField.get())
        return;
    m_library.lastSortField.set(field);
    m_library.lastSortAscending.set(ascending.value_or(true));
}

void LibrarySorting::apply(bool keepInView)
{
    if (!m_library.sortField.get() || m_library.isScanning.get())
        return;
    const std::uint64_t run = ++m_run; // a newer run retires this one
    // QList shares its data until one side is written to. Keeping this copy alive through the
    // whole run lets finish see, by isSharedWith, whether the items were touched meanwhile.
    const Items copy = m_library.assets.get();
    const SortField field = *m_library.sortField.get();
    const bool ascending = m_library.sortAscending.get();
    const EditSnapshot edits = m_library.editSnapshot();
    // Raised only after the early return above, so that each increment is matched by the decrement
    // in finish.
    ++m_beingApplied;
    // The worker only carries this pointer; it is read in the queued call on the application's
    // thread, and a library destroyed meanwhile simply loses the result. Everything else the sort
    // needs is captured here, so the worker does not reach into the library.
    QPointer<ImageLibrary> guard(&m_library);
    WorkPool::start(
        [copy, field, ascending, edits, run, keepInView, guard, services = m_library.services] {
            Items result = ItemOrder::sorted(copy, field, ascending, edits, services);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [result = std::move(result), copy, run, keepInView, guard] {
                    if (ImageLibrary* library = guard.data())
                        library->sorting.finish(result, run, keepInView, copy);
                },
                Qt::QueuedConnection);
        },
        kSortPriority);
}

// Applies a result only if its run is still the newest. A retired run falls through both branches
// but still lowers the count at the end.
void LibrarySorting::finish(const Items& result, std::uint64_t run, bool keepInView, const Items& sortedFrom)
{
    auto& assets = m_library.assets;
    if (m_run == run && assets->isSharedWith(sortedFrom)) {
        // Nothing changed while sorting: the result is the items in their new order.
        if (!ItemOrder::sameOrder(result, sortedFrom))
            m_library.assignReordering(sortedFrom, result);
        if (keepInView)
            m_library.keepSelectionInView();
        m_library.warmAllThumbnails();
    } else if (m_run == run) {
        // Apply to the current items: removed ones drop out, changed ones keep
        // their new records, and ones added meanwhile go after the rest.
        const Items& current = assets.get();
        QHash<QUuid, qsizetype> index;
        index.reserve(current.size());
        for (qsizetype i = current.size() - 1; i >= 0; --i)
            index.insert(current[i].id(), i); // the first item with an id wins
        Items applied;
        applied.reserve(current.size());
        QSet<QUuid> inResult;
        inResult.reserve(result.size());
        // With result A, C, B and current items B, A, D this gives A, B, D: C is no longer
        // present, and D was added after the sort began.
        for (const ImageAsset& asset : result) {
            inResult.insert(asset.id());
            const auto it = index.constFind(asset.id());
            if (it != index.constEnd())
                applied.append(current[*it]);
        }
        for (const ImageAsset& asset : current) {
            if (!inResult.contains(asset.id()))
                applied.append(asset);
        }
        if (!ItemOrder::sameOrder(applied, current))
            assets.set(std::move(applied));
        if (keepInView)
            m_library.keepSelectionInView();
        m_library.warmAllThumbnails();
    }
    // Two quick sorts raise the count to 2. The first to finish leaves 1 and schedules nothing;
    // the second reaches 0 and asks for the check.
    m_beingApplied = std::max(0, m_beingApplied - 1);
    if (m_beingApplied == 0)
        orderMayHaveChanged();
}

void LibrarySorting::orderMayHaveChanged()
{
    if (!m_library.sortField.get())
        return;
    // A new number also makes the answer of a check already running stale, since dropBroken
    // compares it.
    ++m_checkGeneration;
    m_checkTimer.start(); // a burst of changes gives one check after the last
}

void LibrarySorting::checkStillHolds(std::uint64_t generation)
{
    // A check that cannot run still counts as ended, so checkedGeneration() reaches this number.
    // If a sort is running, finish asks for a new check when the count returns to zero.
    if (!m_library.sortField.get() || m_library.isScanning.get() || m_beingApplied > 0) {
        m_checkedGeneration = std::max(m_checkedGeneration, generation);
        return;
    }
    const Items copy = m_library.assets.get();
    const SortField field = *m_library.sortField.get();
    const bool ascending = m_library.sortAscending.get();
    const EditSnapshot edits = m_library.editSnapshot();
    QPointer<ImageLibrary> guard(&m_library);
    WorkPool::start(
        [copy, field, ascending, edits, generation, guard, services = m_library.services] {
            // Comparing neighbours is enough: the order holds unless some item tests as belonging
            // before its predecessor. Lists of fewer than two items hold without a test.
            bool holds = true;
            if (copy.size() >= 2) {
                const ItemOrder::Test test = ItemOrder::inOrder(copy, field, ascending, edits, services);
                for (qsizetype i = 0; i + 1 < copy.size() && holds; ++i)
                    holds = !test(copy[i + 1], copy[i]);
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [holds, field, ascending, generation, guard] {
                    ImageLibrary* library = guard.data();
                    if (!library)
                        return;
                    LibrarySorting& sorting = library->sorting;
                    // The drop comes before the generation is published, so whoever sees the new
                    // number also sees its outcome. The maximum keeps an older check that ends
                    // late from lowering it.
                    if (!holds)
                        sorting.dropBroken(field, ascending, generation);
                    sorting.m_checkedGeneration = std::max(sorting.m_checkedGeneration, generation);
                },
                Qt::QueuedConnection);
        },
        kCheckPriority);
}

// The answer is valid only for the state that was checked. A newer change, another field or
// direction, a running sort or a scan makes it void.
void LibrarySorting::dropBroken(SortField field, bool ascending, std::uint64_t generation)
{
    if (m_checkGeneration != generation || m_library.sortField.get() != field
        || m_library.sortAscending.get() != ascending || m_beingApplied != 0 || m_library.isScanning.get())
        return;
    // The items stay where they are; their order becomes the manual one.
    m_library.sortField.set(std::nullopt);
    // Must follow the clearing of the field: with a field still set, the observer would copy this
    // reset into the remembered direction.
    m_library.sortAscending.set(true);
}

} // namespace vt
