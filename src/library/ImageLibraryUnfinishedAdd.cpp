/*
 * Keeps a record of the folders and files whose adding has not finished, so that it outlasts a run
 * and can be restored later. A starting run is merged into the record, a finished run marks its
 * sources done, and a save then removes those that were done at that time. The state shared by all
 * steps is unfinishedAdd, which is also mirrored to AddRecordStore when addRecordID yields an id.
 * Bookmarks and the total are worked out on the thread pool and come back through MainDelivery,
 * where they are checked against the record as it is by then.
 */
#include "library/ImageLibrary.h"

#include "adding/UnfinishedAddFiles.h"
#include "metadata/AddingPrefs.h"
#include "metadata/MediaFormats.h"
#include "platform/Bookmark.h"
#include "platform/MainDelivery.h"
#include "platform/PathText.h"

#include <QPointer>
#include <QThreadPool>

namespace vt {

namespace {

// A source without a done value counts as pending, which is how new and restored sources start.
bool isDone(const UnfinishedAdd::Source& source)
{
    return source.done.value_or(false);
}

// Keeps the order of the record, since countAddTotal compares two such lists to see whether the
// sources changed.
QStringList pendingPaths(const UnfinishedAdd& record)
{
    QStringList paths;
    for (const UnfinishedAdd::Source& source : record.pending())
        paths.append(source.path);
    return paths;
}

} // namespace

// Counts the assets that lie under sources still pending. An asset below two nested folders counts
// once, as the search ends at the first match.
qint64 ImageLibrary::addedSoFar(const UnfinishedAdd& record) const
{
    QStringList folders;
    QSet<QString> files;
    for (const UnfinishedAdd::Source& source : record.sources) {
        if (isDone(source))
            continue;
        // The closing slash keeps siblings apart: "/a/Pics/" matches "/a/Pics/1.jpg" but not
        // "/a/Pics2/1.jpg".
        if (source.isFolder)
            folders.append(
                source.path.endsWith(QLatin1Char('/')) ? source.path : source.path + QLatin1Char('/'));
        else
            files.insert(source.path);
    }
    qint64 count = 0;
    for (const ImageAsset& asset : assets.get()) {
        // Runs store their source paths in canonical form, so asset paths need the same form to
        // match.
        const QString path = PathText::canonical(asset.path());
        bool under = files.contains(path);
        for (qsizetype i = 0; !under && i < folders.size(); ++i)
            under = path.startsWith(folders[i]);
        if (under)
            ++count;
    }
    return count;
}

// A record may exist with all its sources done, as they stay in it until addRecordSaved; that
// counts as nothing unfinished.
bool ImageLibrary::hasUnfinishedAdd() const
{
    const std::optional<UnfinishedAdd>& record = unfinishedAdd.get();
    return record
        && std::any_of(record->sources.cbegin(), record->sources.cend(),
            [](const UnfinishedAdd::Source& source) { return !isDone(source); });
}

// Publishes the record with a new update time and mirrors it. The clock is read once, so the stamp
// and the time given to the store agree. A nullopt clears the record and is passed on to the store
// as well.
void ImageLibrary::setRecord(std::optional<UnfinishedAdd> record)
{
    const QDateTime now = clock.now();
    if (record)
        record->updated = PlistDate::fromDateTime(now);
    unfinishedAdd.set(std::move(record));
    if (const std::optional<QString> id = addRecordID ? addRecordID() : std::nullopt)
        AddRecordStore::write(unfinishedAdd.get(), *id, now);
}

// Leaves the update time alone, for details found out later, such as bookmarks and the total, that
// are no progress of the add itself.
void ImageLibrary::publishRecordQuietly(std::optional<UnfinishedAdd> record, bool mirror)
{
    unfinishedAdd.set(std::move(record));
    if (!mirror)
        return;
    if (const std::optional<QString> id = addRecordID ? addRecordID() : std::nullopt)
        AddRecordStore::write(unfinishedAdd.get(), *id, clock.now());
}

// Returns the run alone, not the merged record, because addRunFinished uses it to mark just this
// run's sources.
UnfinishedAdd ImageLibrary::addRunStarted(const QStringList& folders, const QStringList& files)
{
    UnfinishedAdd run;
    for (const QString& folder : folders)
        run.sources.append(
            UnfinishedAdd::Source { PathText::canonical(folder), std::nullopt, true, std::nullopt });
    for (const QString& file : files)
        run.sources.append(
            UnfinishedAdd::Source { PathText::canonical(file), std::nullopt, false, std::nullopt });
    run.started = PlistDate::fromDateTime(clock.now());
    if (std::optional<UnfinishedAdd> record = unfinishedAdd.get()) {
        record->merge(run);
        setRecord(std::move(record));
    } else {
        setRecord(run);
    }
    // Must follow the setting of the record: the bookmarks are attached to its sources on arrival
    // and dropped if there is no record.
    makeBookmarks(folders + files);
    countAddTotal();
    return run;
}

void ImageLibrary::makeBookmarks(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    // The library may be gone before the work ends, so the pointer is tested on delivery. The
    // worker itself does not touch the library.
    QPointer<ImageLibrary> self(this);
    QThreadPool::globalInstance()->start([self, paths] {
        QHash<QString, QByteArray> made;
        for (const QString& path : paths) {
            const QByteArray bookmark = Bookmark::make(path);
            if (!bookmark.isEmpty())
                made.insert(PathText::canonical(path), bookmark);
        }
        MainDelivery::post([self, made] {
            if (!self || made.isEmpty() || !self->unfinishedAdd.get())
                return;
            // Read anew, as the record may have changed while the bookmarks were made. Sources
            // that have a bookmark by now keep it, and those since removed are not brought back.
            UnfinishedAdd record = *self->unfinishedAdd.get();
            bool changed = false;
            for (UnfinishedAdd::Source& source : record.sources) {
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

void ImageLibrary::addRunFinished(const UnfinishedAdd& run)
{
    if (!unfinishedAdd.get())
        return;
    QSet<QString> paths;
    for (const UnfinishedAdd::Source& source : run.sources)
        paths.insert(source.path);
    UnfinishedAdd record = *unfinishedAdd.get();
    record.markDone(paths);
    // Has to be asked before the record is moved away.
    const bool othersPending = !record.pending().isEmpty();
    setRecord(std::move(record));
    if (othersPending)
        countAddTotal();
}

// Takes the paths that were done when the save was made. If A and B were done then and B has since
// been added again, A leaves the record and B stays.
void ImageLibrary::addRecordSaved(const QSet<QString>& doneAtSave)
{
    const std::optional<QString> id = addRecordID ? addRecordID() : std::nullopt;
    if (!unfinishedAdd.get()) {
        if (id)
            AddRecordStore::remove(*id);
        return;
    }
    UnfinishedAdd record = *unfinishedAdd.get();
    const qsizetype before = record.sources.size();
    // A root made pending again since the save stays.
    record.sources.removeIf([&](const UnfinishedAdd::Source& source) {
        return doneAtSave.contains(source.path) && isDone(source);
    });
    if (record.sources.isEmpty()) {
        unfinishedAdd.set(std::nullopt);
        if (id)
            AddRecordStore::remove(*id);
        return;
    }
    // Nothing was removed, so the record is mirrored with its old update time, without going
    // through setRecord.
    if (record.sources.size() == before) {
        if (id)
            AddRecordStore::write(unfinishedAdd.get(), *id, clock.now());
        return;
    }
    setRecord(std::move(record));
}

void ImageLibrary::restoreUnfinishedAdd(
    std::optional<UnfinishedAdd> saved, std::optional<AddRecordStore::Entry> local)
{
    totalCounted.set(false);
    std::optional<UnfinishedAdd> chosen = AddRecordStore::pick(saved, local);
    if (!chosen) {
        unfinishedAdd.set(std::nullopt);
        return;
    }
    // All sources become pending again. This must precede addedSoFar, which passes over done
    // sources and would leave their assets out of the count.
    for (UnfinishedAdd::Source& source : chosen->sources)
        source.done.reset();
    chosen->added = addedSoFar(*chosen);
    chosen->total.reset();
    unfinishedAdd.set(std::move(chosen));
    countAddTotal();
}

// The source is matched by its path as stored. The replacement keeps its place and kind but starts
// as pending, with an empty bookmark stored as none.
void ImageLibrary::relocateUnfinishedSource(const QString& path, const QString& to)
{
    if (!unfinishedAdd.get())
        return;
    UnfinishedAdd record = *unfinishedAdd.get();
    const auto at = std::find_if(record.sources.begin(), record.sources.end(),
        [&](const UnfinishedAdd::Source& source) { return source.path == path; });
    if (at == record.sources.end())
        return;
    const QByteArray bookmark = Bookmark::make(to);
    *at = UnfinishedAdd::Source { PathText::canonical(to),
        bookmark.isEmpty() ? std::nullopt : std::optional<QByteArray>(bookmark), at->isFolder, std::nullopt };
    setRecord(std::move(record));
}

// When the last source goes, the whole record is cleared, so no record without sources remains.
void ImageLibrary::dropUnfinishedSource(const QString& path)
{
    if (!unfinishedAdd.get())
        return;
    UnfinishedAdd record = *unfinishedAdd.get();
    record.sources.removeIf([&](const UnfinishedAdd::Source& source) { return source.path == path; });
    if (record.sources.isEmpty())
        setRecord(std::nullopt);
    else
        setRecord(std::move(record));
}

void ImageLibrary::countAddTotal()
{
    const std::optional<UnfinishedAdd>& current = unfinishedAdd.get();
    if (!current || current->pending().isEmpty())
        return;
    const MediaFormats::Extensions allowed = AddingPrefs::addableExtensions();
    // The worker gets its own copy, since current refers to the live value, which may change
    // meanwhile.
    const UnfinishedAdd record = *current;
    const QStringList paths = pendingPaths(record);
    // Each count has its own flag, so stopping the previous one cannot stop the one about to
    // start. A closed library stops the old count and starts no other.
    if (m_totalCountStop)
        *m_totalCountStop = true;
    m_totalCountStop.reset();
    if (isClosed)
        return;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_totalCountStop = stop;
    QPointer<ImageLibrary> self(this);
    QThreadPool::globalInstance()->start([self, stop, record, allowed, paths] {
        std::optional<qint64> total;
        QStringList roots;
        bool allFound = true;
        // One root that cannot be resolved leaves the total unknown; counting only the others
        // would give a figure that is too low.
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
            // A stopped search may have returned only part of the files, so its number is not
            // used.
            if (!stop->load())
                total = files.size();
        }
        MainDelivery::post([self, stop, total, paths] {
            // The pointer comparison drops a result whose count has been replaced by a newer one.
            if (!self || stop->load() || self->m_totalCountStop != stop)
                return;
            self->m_totalCountStop.reset();
            if (!self->unfinishedAdd.get())
                return;
            UnfinishedAdd now = *self->unfinishedAdd.get();
            // The roots changed meanwhile: that change counts anew.
            if (pendingPaths(now) != paths)
                return;
            // The total may be nullopt here, so totalCounted means that a count has ended, not
            // that a number is known.
            now.total = total;
            self->publishRecordQuietly(std::move(now), true);
            self->totalCounted.set(true);
        });
    });
}

} // namespace vt
