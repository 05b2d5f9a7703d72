// Sorting the library: the commands, the sort itself off the main thread, and
// the check that drops a sort the items no longer follow.
#include "library/ImageLibrary.h"

#include "library/LibraryServices.h"
#include "library/SortKeys.h"
#include "platform/TextCompare.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <system_error>
#include <thread>
#include <vector>

namespace vt {

namespace {

// The sort runs ahead of the order check.
constexpr int kSortPriority = 1;
constexpr int kCheckPriority = 0;

// Compares IDs only: two lists with the same IDs in the same places count as equal even if the
// records differ.
bool sameOrder(const ImageLibrary::Items& a, const ImageLibrary::Items& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].id() != b[i].id())
            return false;
    }
    return true;
}

// One item's name key among all the keys laid side by side; its first bytes
// past the part every key shares, as a number, end most comparisons.
struct PackedKey {
    std::uint64_t head = 0;
    // Where the key begins in the joined bytes. An offset is kept instead of a pointer, as the
    // bytes may move while they grow.
    std::uint32_t at = 0;
    std::uint32_t size = 0;
    // The item's place in the list before the sort.
    int index = 0;
};

struct PackedKeys {
    std::string bytes;
    std::vector<PackedKey> keys;
};

// The items' name keys, kept with them; the ones not made yet are made on
// several threads.
PackedKeys packedNameKeys(const ImageLibrary::Items& items)
{
    // Packs the keys of one range into its own part. Offsets count from the start of that part
    // until the parts are joined.
    auto pack = [&](qsizetype from, qsizetype to, PackedKeys& out) {
        out.keys.reserve(std::size_t(to - from));
        for (qsizetype i = from; i < to; ++i) {
            const QByteArray key = items[i].nameSortKey();
            out.keys.push_back({ 0, std::uint32_t(out.bytes.size()), std::uint32_t(key.size()), int(i) });
            out.bytes.append(key.constData(), std::size_t(key.size()));
        }
    };
    // Each thread must have at least this many items to be worth starting: 16383 items give one
    // thread and are packed here, 25000 give three if the machine has them.
    const qsizetype perThread = 8192;
    const qsizetype threads
        = std::min<qsizetype>(std::max(1u, std::thread::hardware_concurrency()), items.size() / perThread);
    std::vector<PackedKeys> parts(std::size_t(std::max<qsizetype>(threads, 1)));
    if (threads < 2) {
        pack(0, items.size(), parts[0]);
    } else {
        std::vector<std::thread> workers;
        // Rounded up so that the last range reaches the end: 25000 items on 3 threads give a step
        // of 8334 and ranges from 0, 8334 and 16668.
        const qsizetype step = (items.size() + threads - 1) / threads;
        // Part 0 belongs to the calling thread. If starting a thread fails, this stays at the
        // first part without a worker, and the loop below makes the parts from there on.
        qsizetype started = 1;
        try {
            for (; started < threads; ++started) {
                workers.emplace_back(pack, std::min(items.size(), started * step),
                    std::min(items.size(), (started + 1) * step), std::ref(parts[std::size_t(started)]));
            }
        } catch (const std::system_error&) {
            // No more threads to be had: the rest is made here.
        }
        pack(0, std::min(items.size(), step), parts[0]);
        for (qsizetype t = started; t < threads; ++t)
            pack(std::min(items.size(), t * step), std::min(items.size(), (t + 1) * step),
                parts[std::size_t(t)]);
        // The workers write into parts and read items by reference, so all must end before the
        // parts are joined.
        for (std::thread& worker : workers)
            worker.join();
    }
    // Joined in range order, which keeps the keys in list order; the stable sort relies on this
    // for equal names.
    PackedKeys all = std::move(parts[0]);
    for (std::size_t t = 1; t < parts.size(); ++t) {
        // A key at 40 in a part joined after 900 bytes moves to 940.
        const auto shift = std::uint32_t(all.bytes.size());
        all.bytes += parts[t].bytes;
        for (PackedKey key : parts[t].keys) {
            key.at += shift;
            all.keys.push_back(key);
        }
    }
    return all;
}

// Sorts small records instead of items: most comparisons end at one number, and the items are
// moved only once, at the end.
ImageLibrary::Items sortedByName(const ImageLibrary::Items& items, bool ascending)
{
    PackedKeys packed = packedNameKeys(items);
    const char* bytes = packed.bytes.data();
    std::vector<PackedKey>& keys = packed.keys;
    // Leading bytes all keys share decide nothing.
    std::uint32_t shared = keys.empty() ? 0 : keys[0].size;
    // Shrinks the shared length key by key, measured against the first one. The keys abcd, abcx
    // and abc give 4, then 3, then 3.
    for (const PackedKey& key : keys) {
        shared = std::min(shared, key.size);
        std::uint32_t n = 0;
        while (n < shared && bytes[key.at + n] == bytes[keys[0].at + n])
            ++n;
        shared = n;
    }
    // The eight bytes after the shared part, first byte highest, so comparing numbers equals
    // comparing bytes. The cast keeps bytes above 127 from turning negative, and places past a
    // key's end count as 0.
    for (PackedKey& key : keys) {
        for (std::uint32_t b = shared; b < shared + 8; ++b)
            key.head = (key.head << 8) | (b < key.size ? std::uint8_t(bytes[key.at + b]) : 0);
    }
    // Byte order, a key before the longer keys it begins: TextCompare::compareKeyBytes.
    auto compare = [&](const PackedKey& a, const PackedKey& b) {
        if (a.head != b.head)
            return a.head < b.head ? -1 : 1;
        // Reached only with equal heads, so the shared part and the next eight bytes need no
        // second look. If the shorter key ends within them, the sizes decide.
        const std::uint32_t common = std::min(a.size, b.size);
        if (common > shared + 8) {
            const int c
                = std::memcmp(bytes + a.at + shared + 8, bytes + b.at + shared + 8, common - shared - 8);
            if (c != 0)
                return c;
        }
        return a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
    };
    std::stable_sort(keys.begin(), keys.end(), [&](const PackedKey& a, const PackedKey& b) {
        const int c = compare(a, b);
        // Descending turns the test round instead of reversing the result, so equal names keep
        // their list order in both directions.
        return ascending ? c < 0 : c > 0;
    });
    // The items' bodies are shared in list order, which memory follows more
    // closely than the sorted order, then moved into place.
    ImageLibrary::Items source = items;
    // Gives source a list of its own before its items are moved out; the caller's list must stay
    // whole.
    source.detach();
    ImageLibrary::Items result;
    result.reserve(items.size());
    // Each index occurs once, so no item is taken after it has been moved from.
    for (const PackedKey& key : keys)
        result.append(std::move(source[key.index]));
    return result;
}

// Items without a key go last in both directions, in list order; equal keys
// keep their list order. As SortKeys::before orders the capture keys.
ImageLibrary::Items sortedByMoment(
    const ImageLibrary::Items& items, const std::vector<std::optional<double>>& moments, bool ascending)
{
    struct Keyed {
        double key;
        int index;
    };
    std::vector<Keyed> present;
    present.reserve(moments.size());
    std::vector<int> missing;
    for (std::size_t i = 0; i < moments.size(); ++i) {
        // A NaN counts as no key. It compares false with everything, which would break the
        // ordering the sort needs.
        if (moments[i] && !std::isnan(*moments[i]))
            present.push_back({ *moments[i], int(i) });
        else
            missing.push_back(int(i));
    }
    // Only the items with a key are sorted by direction; the missing ones are appended in list
    // order afterwards.
    if (ascending)
        std::stable_sort(
            present.begin(), present.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    else
        std::stable_sort(
            present.begin(), present.end(), [](const Keyed& a, const Keyed& b) { return a.key > b.key; });
    ImageLibrary::Items result;
    result.reserve(items.size());
    for (const Keyed& keyed : present)
        result.append(items[keyed.index]);
    for (int i : missing)
        result.append(items[i]);
    return result;
}

// Sets the sort, starts it, and records the undo step of the order before.
// The sort starts first: the items keep their order until it is applied, and
// taking that order for the undo step costs as much as a sort's own work.
template <class Set> void sortWithUndo(ImageLibrary& library, const Set& set)
{
    // Read before set() overwrites them, since the undo step must describe the sort as it was.
    const std::optional<SortField> field = library.sortField.get();
    const bool ascending = library.sortAscending.get();
    const std::optional<SortField> lastField = library.lastSortField.get();
    const bool lastAscending = library.lastSortAscending.get();
    set();
    library.applySort(true);
    // The items still have their old order here, because the sort's result arrives on a later turn
    // of the main loop. The sort settings are already the new ones, so the four lines below put
    // the old ones back into the snapshot.
    OrderSnapshot before = library.orderSnapshot();
    before.sortField = field;
    before.sortAscending = ascending;
    before.lastSortField = lastField;
    before.lastSortAscending = lastAscending;
    library.setUndo(UndoableAction { UndoableAction::Reorder { std::move(before), true } });
}

} // namespace

// Makes a strict test: true only when the first item must stand before the second, false for equal
// keys. The order check depends on that.
ImageLibrary::OrderTest ImageLibrary::inOrder(
    const Items& items, SortField field, bool ascending, const EditSnapshot& edits)
{
    if (field == SortField::name) {
        return [ascending](const ImageAsset& first, const ImageAsset& second) {
            const int c = TextCompare::compareKeyBytes(first.nameSortKey(), second.nameSortKey());
            return ascending ? c < 0 : c > 0;
        };
    }
    // Shared so that copies of the returned test use one reader and its keys are not gathered
    // again.
    auto reader = std::make_shared<SortKeys::Reader>(items, field, edits, LibraryServices::shared());
    const SortKeys::Kind kind = reader->kind();
    return [reader, kind, ascending](const ImageAsset& first, const ImageAsset& second) {
        return SortKeys::before((*reader)(first), (*reader)(second), kind, ascending);
    };
}

// Works only on what it is given, not on the library's state, so it can run on a pool thread.
// Every path is stable: items with equal keys keep their list order.
ImageLibrary::Items ImageLibrary::sorted(
    const Items& items, SortField field, bool ascending, const EditSnapshot& edits)
{
    if (field == SortField::name)
        return sortedByName(items, ascending);
    const SortKeys::Reader reader(items, field, edits, LibraryServices::shared());
    // Capture keys are plain numbers, compared without the general values.
    if (const std::vector<std::optional<double>>* moments = reader.keysInListOrder()) {
        return sortedByMoment(items, *moments, ascending);
    }
    const SortKeys::Kind kind = reader.kind();
    std::vector<SortKeys::Value> keys;
    keys.reserve(items.size());
    for (const ImageAsset& asset : items)
        keys.push_back(reader(asset));
    // Sorts places in the list rather than the items, so the keys can stay where they are and be
    // looked up by index.
    std::vector<int> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    if (kind == SortKeys::Kind::text) {
        // Collation keys once per item instead of collating at every comparison.
        std::vector<QCollatorSortKey> collation;
        collation.reserve(keys.size());
        for (const SortKeys::Value& key : keys)
            collation.push_back(TextCompare::localizedStandardKey(key.s));
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = collation[a].compare(collation[b]);
            return ascending ? c < 0 : c > 0;
        });
    } else {
        std::stable_sort(order.begin(), order.end(),
            [&](int a, int b) { return SortKeys::before(keys[a], keys[b], kind, ascending); });
    }
    Items result;
    result.reserve(items.size());
    for (int i : order)
        result.append(items[i]);
    return result;
}

// Gives each item with a file status one rank. An insert replaces the rank already there, so the
// order of the three loops decides: an item noted offline gets 3, then 1 if it is also missing,
// then 0 if it is also in changed. Items in none of the inputs have no entry.
ImageLibrary::IDMap<int> ImageLibrary::fileStatusRanks(
    const IDSet& changed, const IDSet& missing, const IDMap<FileNote>& notes)
{
    IDMap<int> ranks;
    ranks.reserve(changed.size() + missing.size() + notes.size());
    for (auto it = notes.cbegin(); it != notes.cend(); ++it) {
        switch (it->kind) {
        case FileNote::Kind::inTrash:
            ranks.insert(it.key(), 2);
            break;
        case FileNote::Kind::offline:
            ranks.insert(it.key(), 3);
            break;
        case FileNote::Kind::cloudOnly:
            ranks.insert(it.key(), 4);
            break;
        case FileNote::Kind::changed:
            ranks.insert(it.key(), 5);
            break;
        }
    }
    for (const QUuid& id : missing)
        ranks.insert(id, 1);
    for (const QUuid& id : changed)
        ranks.insert(id, 0);
    return ranks;
}

// Sorts by a new field in the direction already set. Does nothing during a scan, as applySort
// would not sort then either.
void ImageLibrary::setSortField(SortField field)
{
    if (isScanning.get())
        return;
    sortWithUndo(*this, [&] { sortField.set(field); });
    noteFindOrSort(QStringLiteral("Sort"));
}

void ImageLibrary::setSortAscending(bool ascending)
{
    if (isScanning.get())
        return;
    // Without a field there is nothing to sort, so the direction is only stored and no undo step
    // is made.
    if (!sortField.get()) {
        sortAscending.set(ascending);
        return;
    }
    sortWithUndo(*this, [&] { sortAscending.set(ascending); });
    noteFindOrSort(QStringLiteral("Sort"));
}

void ImageLibrary::setSort(SortField field, bool ascending)
{
    if (isScanning.get())
        return;
    // Both are set inside one call, so a single sort runs and one undo step takes both back.
    sortWithUndo(*this, [&] {
        sortField.set(field);
        sortAscending.set(ascending);
    });
    noteFindOrSort(QStringLiteral("Sort"));
}

// Restores only the memory of the last sort; the items are not sorted. A sort that is already
// active wins, and a missing direction means ascending.
void ImageLibrary::restoreRememberedSort(std::optional<SortField> field, std::optional<bool> ascending)
{
    if (!field || sortField.get())
        return;
    lastSortField.set(field);
    lastSortAscending.set(ascending.value_or(true));
}

void ImageLibrary::applySort(bool keepInView)
{
    if (!sortField.get() || isScanning.get())
        return;
    const std::uint64_t run = ++m_sortRun; // a newer run retires this one
    // Shares its storage with assets. A later change to assets gives them storage of their own,
    // which is how finishSort tells whether anything changed.
    const Items copy = assets.get();
    const SortField field = *sortField.get();
    const bool ascending = sortAscending.get();
    const EditSnapshot edits = editSnapshot();
    // Taken back by finishSort, also for a run that a newer one has retired.
    ++m_sortsBeingApplied;
    QPointer<ImageLibrary> guard(this);
    QThreadPool::globalInstance()->start(
        [copy, field, ascending, edits, run, keepInView, guard] {
            Items result = sorted(copy, field, ascending, edits);
            // Sent to the application object, since the library may be gone by then; the guard is
            // looked at only on the main thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [result = std::move(result), copy, run, keepInView, guard] {
                    if (ImageLibrary* library = guard.data())
                        library->finishSort(result, run, keepInView, copy);
                },
                Qt::QueuedConnection);
        },
        kSortPriority);
}

// Applies a sort's result on the main thread. A retired run changes no items and only lowers the
// count of sorts.
void ImageLibrary::finishSort(
    const Items& result, std::uint64_t run, bool keepInView, const Items& sortedFrom)
{
    // Still shared means that assets were not written to since the sort began, so the result can
    // be set as it is.
    if (m_sortRun == run && assets->isSharedWith(sortedFrom)) {
        // Nothing changed while sorting: the result is the items in their new order.
        if (!sameOrder(result, sortedFrom))
            assets.set(result);
        if (keepInView)
            keepSelectionInView();
        warmAllThumbnails();
    } else if (m_sortRun == run) {
        // Apply to the current items: removed ones drop out, changed ones keep
        // their new records, and ones added meanwhile go after the rest.
        const Items& current = assets.get();
        QHash<QUuid, qsizetype> index;
        index.reserve(current.size());
        // Runs backwards so that, when an ID occurs twice, the first item is inserted last and
        // replaces the other.
        for (qsizetype i = current.size() - 1; i >= 0; --i)
            index.insert(current[i].id(), i); // the first item with an id wins
        Items applied;
        applied.reserve(current.size());
        QSet<QUuid> inResult;
        inResult.reserve(result.size());
        // Takes the order from the result and the records from the current list. Result C, A, B
        // with current A, B changed, C and D gives C, A, B changed, and the loop below adds D.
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
        if (!sameOrder(applied, current))
            assets.set(std::move(applied));
        if (keepInView)
            keepSelectionInView();
        warmAllThumbnails();
    }
    m_sortsBeingApplied = std::max(0, m_sortsBeingApplied - 1);
    // The check waits for the last sort; before that it would judge an order about to be replaced.
    if (m_sortsBeingApplied == 0)
        sortOrderMayHaveChanged();
}

// Call after any change that can affect the order. Without a sort there is nothing to check.
void ImageLibrary::sortOrderMayHaveChanged()
{
    if (!sortField.get())
        return;
    // Marks check results already under way as out of date; dropBrokenSort compares against it.
    ++m_sortCheckGeneration;
    m_sortCheckTimer.start(); // a burst of changes gives one check after the last
}

// Tests off the main thread whether the items still follow the sort, on copies taken here. The
// sort is never repaired, only dropped.
void ImageLibrary::checkSortStillHolds(std::uint64_t generation)
{
    if (!sortField.get() || isScanning.get() || m_sortsBeingApplied > 0) {
        // A skipped check still counts as done for its generation. The maximum keeps the number
        // from falling when checks end out of order.
        m_sortCheckedGeneration = std::max(m_sortCheckedGeneration, generation);
        return;
    }
    const Items copy = assets.get();
    const SortField field = *sortField.get();
    const bool ascending = sortAscending.get();
    const EditSnapshot edits = editSnapshot();
    QPointer<ImageLibrary> guard(this);
    QThreadPool::globalInstance()->start(
        [copy, field, ascending, edits, generation, guard] {
            bool holds = true;
            if (copy.size() >= 2) {
                const OrderTest test = inOrder(copy, field, ascending, edits);
                // Neighbours are enough, as the order is transitive. It fails only when the later
                // item must stand first, so a, b, b holds and a, c, b fails at its last pair.
                for (qsizetype i = 0; i + 1 < copy.size() && holds; ++i)
                    holds = !test(copy[i + 1], copy[i]);
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [holds, field, ascending, generation, guard] {
                    ImageLibrary* library = guard.data();
                    if (!library)
                        return;
                    if (!holds)
                        library->dropBrokenSort(field, ascending, generation);
                    // Set after a broken sort is dropped, so a generation counts as checked only
                    // once its outcome is in place.
                    library->m_sortCheckedGeneration = std::max(library->m_sortCheckedGeneration, generation);
                },
                Qt::QueuedConnection);
        },
        kCheckPriority);
}

void ImageLibrary::dropBrokenSort(SortField field, bool ascending, std::uint64_t generation)
{
    // The verdict is about an older copy. It is ignored if something changed since, if the field
    // or direction is another, or while a sort or scan is under way.
    if (m_sortCheckGeneration != generation || sortField.get() != field || sortAscending.get() != ascending
        || m_sortsBeingApplied != 0 || isScanning.get())
        return;
    // The items stay where they are; their order becomes the manual one.
    sortField.set(std::nullopt);
    sortAscending.set(true);
}

} // namespace vt
