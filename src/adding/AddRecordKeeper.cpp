/*
 * Keeps the record of an add that has not finished, so that it can be offered again. A run enters
 * its roots when it starts and marks them done when it ends; a save then drops the done ones. Each
 * change works on a copy of the library's record and sets it back whole, mostly through
 * `setRecord`, which also stamps it and writes the mirror. Bookmarks and the total are worked out
 * on the work pool and delivered to the main thread, where the record is read afresh, because it
 * may have changed or gone meanwhile.
 */
#include "adding/AddRecordKeeper.h"

#include "adding/AddRecordStore.h"
#include "adding/UnfinishedAddFiles.h"
#include "library/ImageLibrary.h"
#include "metadata/AddingPrefs.h"
#include "metadata/MediaFormats.h"
#include "platform/Bookmark.h"
#include "platform/MainDelivery.h"
#include "platform/PathText.h"
#include "platform/WorkPool.h"

#include <QPointer>

namespace vt {

namespace {

// A root with no done value counts as not done.
bool isDone(const UnfinishedAdd::Source& source)
{
    return source.done.value_or(false);
}

// The pending roots in record order; `countAddTotal` compares two such lists to see whether its
// result still fits.
QStringList pendingPaths(const UnfinishedAdd& record)
{
    QStringList paths;
    for (const UnfinishedAdd::Source& source : record.pending())
        paths.append(source.path);
    return paths;
}

} // namespace

AddRecordKeeper::AddRecordKeeper(ImageLibrary& library)
    : m_library(library)
{
}

// The stamp decides later whether the mirror or the saved record is newer. Clearing also writes a
// mirror, one holding no record and the present time, so an older saved record does not come back.
void AddRecordKeeper::setRecord(std::optional<UnfinishedAdd> record)
{
    const QDateTime now = m_library.clock.now();
    if (record)
        record->updated = PlistDate::fromDateTime(now);
    m_library.unfinishedAdd.set(std::move(record));
    if (const std::optional<QString> id = m_library.addRecordID ? m_library.addRecordID() : std::nullopt)
        AddRecordStore::write(m_library.unfinishedAdd.get(), *id, now);
}

// Leaves `updated` as it was: a bookmark or a total fills in the record but is no new state of the
// add. The mirror then carries the old stamp too.
void AddRecordKeeper::publishRecordQuietly(std::optional<UnfinishedAdd> record, bool mirror)
{
    m_library.unfinishedAdd.set(std::move(record));
    if (!mirror)
        return;
    if (const std::optional<QString> id = m_library.addRecordID ? m_library.addRecordID() : std::nullopt)
        AddRecordStore::write(m_library.unfinishedAdd.get(), *id, m_library.clock.now());
}

// Paths are stored in canonical form, the form in which bookmarks and finished roots are matched
// later. The returned run holds just its own roots, even when the library's record was merged from
// several runs.
UnfinishedAdd AddRecordKeeper::addRunStarted(const QStringList& folders, const QStringList& files)
{
    UnfinishedAdd run;
    for (const QString& folder : folders)
        run.sources.append(
            UnfinishedAdd::Source { PathText::canonical(folder), std::nullopt, true, std::nullopt });
    for (const QString& file : files)
        run.sources.append(
            UnfinishedAdd::Source { PathText::canonical(file), std::nullopt, false, std::nullopt });
    run.started = PlistDate::fromDateTime(m_library.clock.now());
    if (std::optional<UnfinishedAdd> record = m_library.unfinishedAdd.get()) {
        record->merge(run);
        setRecord(std::move(record));
    } else {
        setRecord(run);
    }
    // Both calls work on the library's record, so it has to be set before them.
    makeBookmarks(folders + files);
    countAddTotal();
    return run;
}

// Bookmarks are made off the main thread, and the roots are in the record without them until the
// result arrives.
void AddRecordKeeper::makeBookmarks(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    QPointer<AddRecordKeeper> self(this);
    WorkPool::start([self, paths] {
        QHash<QString, QByteArray> made;
        for (const QString& path : paths) {
            const QByteArray bookmark = Bookmark::make(path);
            if (!bookmark.isEmpty())
                made.insert(PathText::canonical(path), bookmark);
        }
        MainDelivery::post([self, made] {
            // The keeper may be gone or the record cleared by the time this runs; `self` is looked
            // into on the main thread alone.
            if (!self || made.isEmpty() || !self->m_library.unfinishedAdd.get())
                return;
            UnfinishedAdd record = *self->m_library.unfinishedAdd.get();
            bool changed = false;
            for (UnfinishedAdd::Source& source : record.sources) {
                // A bookmark the root already has is kept.
                if (source.bookmark)
                    continue;
                const auto found = made.constFind(source.path);
                if (found == made.constEnd())
                    continue;
                source.bookmark = *found;
                changed = true;
            }
            if (changed)
                self->publishRecordQuietly(std::move(record), true);
        });
    });
}

// Roots are matched by path, so the run's own copy of the record need not be up to date.
void AddRecordKeeper::addRunFinished(const UnfinishedAdd& run)
{
    if (!m_library.unfinishedAdd.get())
        return;
    QSet<QString> paths;
    for (const UnfinishedAdd::Source& source : run.sources)
        paths.insert(source.path);
    UnfinishedAdd record = *m_library.unfinishedAdd.get();
    record.markDone(paths);
    // Read before the record is moved away. With nothing left pending there is nothing to count.
    const bool othersPending = !record.pending().isEmpty();
    setRecord(std::move(record));
    if (othersPending)
        countAddTotal();
}

// `doneAtSave` holds the paths that were done in the saved state; roots finished after that stay
// until a later save.
void AddRecordKeeper::addRecordSaved(const QSet<QString>& doneAtSave)
{
    const std::optional<QString> id = m_library.addRecordID ? m_library.addRecordID() : std::nullopt;
    if (!m_library.unfinishedAdd.get()) {
        if (id)
            AddRecordStore::remove(*id);
        return;
    }
    UnfinishedAdd record = *m_library.unfinishedAdd.get();
    const qsizetype before = record.sources.size();
    // A root made pending again since the save stays.
    record.sources.removeIf([&](const UnfinishedAdd::Source& source) {
        // Both tests are needed: if A and B were done at the save and B was made pending since, A
        // goes and B stays.
        return doneAtSave.contains(source.path) && isDone(source);
    });
    // The mirror is removed here rather than written as empty, which `setRecord` would do.
    if (record.sources.isEmpty()) {
        m_library.unfinishedAdd.set(std::nullopt);
        if (id)
            AddRecordStore::remove(*id);
        return;
    }
    // No root was dropped, so the record keeps its stamp and just the mirror is written again.
    if (record.sources.size() == before) {
        if (id)
            AddRecordStore::write(m_library.unfinishedAdd.get(), *id, m_library.clock.now());
        return;
    }
    setRecord(std::move(record));
}

// Sets the record directly, without a new stamp or a mirror write; a count that completes writes
// the mirror.
void AddRecordKeeper::restoreUnfinishedAdd(std::optional<UnfinishedAdd> chosen)
{
    m_library.totalCounted.set(false);
    if (!chosen) {
        m_library.unfinishedAdd.set(std::nullopt);
        return;
    }
    // Done marks go first, so `addedSoFar` gets the record with every root pending. The old total
    // is dropped as well, until the new count arrives.
    for (UnfinishedAdd::Source& source : chosen->sources)
        source.done.reset();
    chosen->added = m_library.addedSoFar(*chosen);
    chosen->total.reset();
    m_library.unfinishedAdd.set(std::move(chosen));
    countAddTotal();
}

// `path` must equal the stored path exactly; an unknown one changes nothing. The new source takes
// over only `isFolder` from the old one, so it gets a bookmark of its own place.
void AddRecordKeeper::relocateUnfinishedSource(const QString& path, const QString& to)
{
    if (!m_library.unfinishedAdd.get())
        return;
    UnfinishedAdd record = *m_library.unfinishedAdd.get();
    const auto at = std::find_if(record.sources.begin(), record.sources.end(),
        [&](const UnfinishedAdd::Source& source) { return source.path == path; });
    if (at == record.sources.end())
        return;
    const QByteArray bookmark = Bookmark::make(to);
    *at = UnfinishedAdd::Source { PathText::canonical(to),
        bookmark.isEmpty() ? std::nullopt : std::optional<QByteArray>(bookmark), at->isFolder, std::nullopt };
    setRecord(std::move(record));
}

// Dropping the last root clears the record instead of leaving one without roots.
void AddRecordKeeper::dropUnfinishedSource(const QString& path)
{
    if (!m_library.unfinishedAdd.get())
        return;
    UnfinishedAdd record = *m_library.unfinishedAdd.get();
    record.sources.removeIf([&](const UnfinishedAdd::Source& source) { return source.path == path; });
    if (record.sources.isEmpty())
        setRecord(std::nullopt);
    else
        setRecord(std::move(record));
}

void AddRecordKeeper::countAddTotal()
{
    const std::optional<UnfinishedAdd>& current = m_library.unfinishedAdd.get();
    if (!current || current->pending().isEmpty())
        return;
    const MediaFormats::Extensions allowed = AddingPrefs::addableExtensions();
    const UnfinishedAdd record = *current;
    const QStringList paths = pendingPaths(record);
    // The older count is stopped before the closed check, so a closed library ends its running
    // count and starts no other.
    if (m_totalCountStop)
        *m_totalCountStop = true;
    m_totalCountStop.reset();
    if (m_library.isClosed)
        return;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_totalCountStop = stop;
    QPointer<AddRecordKeeper> self(this);
    WorkPool::start([self, stop, record, allowed, paths] {
        std::optional<qint64> total;
        QStringList roots;
        bool allFound = true;
        // One root that cannot be found leaves the total empty, as a count of the others would be
        // too low.
        for (const UnfinishedAdd::Found& found : record.resolved()) {
            if (!found.path) {
                allFound = false;
                break;
            }
            roots.append(*found.path);
        }
        if (allFound) {
            // Every addable file counts, also those already in the catalog.
            const QStringList files = UnfinishedAddFiles::notYetAdded(
                roots, {}, [&](const QString& path) { return MediaFormats::addable(path, allowed); },
                [&] { return stop->load(); });
            // A stopped walk may have a partial list, so its size is not used.
            if (!stop->load())
                total = files.size();
        }
        MainDelivery::post([self, stop, total, paths] {
            // The flag also identifies the count: a result is taken only while its own flag is the
            // current one.
            if (!self || stop->load() || self->m_totalCountStop != stop)
                return;
            self->m_totalCountStop.reset();
            if (!self->m_library.unfinishedAdd.get())
                return;
            UnfinishedAdd now = *self->m_library.unfinishedAdd.get();
            // The roots changed meanwhile: that change counts anew.
            if (pendingPaths(now) != paths)
                return;
            // The total may be empty here; `totalCounted` says that counting ended, not that it
            // gave a number.
            now.total = total;
            self->publishRecordQuietly(std::move(now), true);
            self->m_library.totalCounted.set(true);
        });
    });
}

} // namespace vt
