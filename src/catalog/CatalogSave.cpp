/*
 * Saves a catalog as a package, in place or at a new place. save() returns early when nothing
 * needs writing; otherwise it freezes the catalog's state in a snapshot and, for a save in place,
 * prepares a write job. canAsynchronouslyWrite() and writeSafely() recognise that job by its URL,
 * while other saves take the Document route, for which fileWrapper() builds the whole package.
 * saveFinished() then either drops the state of the failed save or makes the snapshot the new
 * saved state. m_savingData, m_writeJob, m_savedMoment and m_writtenBaseline belong to one running
 * save, so saves must not overlap.
 */
#include "catalog/Catalog.h"

#include "catalog/CatalogChangedElsewhere.h"
#include "catalog/CatalogFormat.h"
#include "catalog/CatalogInUse.h"
#include "catalog/CatalogSaveFailure.h"
#include "catalog/CatalogSaveWords.h"
#include "catalog/CatalogWriter.h"
#include "catalog/Identity.h"
#include "catalog/PackageWrites.h"
#include "catalog/PreviousCopies.h"
#include "catalog/SaveProgressIndicator.h"
#include "library/ImageLibrary.h"
#include "platform/PathText.h"
#include "platform/SerialQueue.h"

#include <QPointer>
#include <QUuid>

#include <future>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {

namespace {

QString newCatalogID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// With no first path the answer is false, so a catalog without a file is never at its own place.
// Both sides are made canonical, so two spellings of one path compare equal.
bool samePlace(const std::optional<QString>& a, const QString& b)
{
    return a && PathText::canonical(*a) == PathText::canonical(b);
}

DocumentError changedElsewhereError(const CatalogChangedElsewhere& changed)
{
    return DocumentError(QString::fromLatin1(CatalogSaveFailure::saveDomain),
        CatalogSaveFailure::changedElsewhere, changed.description(),
        CatalogSaveWords::changedElsewhereSuggestion());
}

} // namespace

// saveDocument() turns a plain save into Save As when this holds, so neither a backup nor a
// catalog opened read-only is overwritten by it.
bool Catalog::savesAsOnly() const
{
    return PreviousCopies::isInBackups(fileURL()) || m_openReadOnly;
}

bool Catalog::saveCommandEnabled(bool genericAnswer, bool windowHasSheet) const
{
    // The generic answer is only ever widened: a refusal becomes a yes for an edited catalog whose
    // file still exists, as long as no sheet is open.
    if (genericAnswer)
        return true;
    struct stat st { };
    return !windowHasSheet && isDocumentEdited() && fileURL()
        && ::stat(fileURL()->toUtf8().constData(), &st) == 0;
}

void Catalog::saveDocument(DidSave didSave)
{
    if (savesAsOnly()) {
        saveDocumentAs(std::move(didSave));
        return;
    }
    Document::saveDocument(std::move(didSave));
}

void Catalog::save(const QString& url, const QString& type, SaveOperation operation, Completion completion)
{
    // One save at a time: the next one takes its snapshot after this one completed.
    if (isSaving()) {
        // The catalog may be gone when the running save ends; the waiting caller then gets a
        // cancellation instead of silence. Otherwise save() starts from the top, so every check
        // and the snapshot are made afresh.
        QPointer<Catalog> self(this);
        afterSaveEnds([self, url, type, operation, completion] {
            if (self)
                self->save(url, type, operation, completion);
            else if (completion)
                completion(std::make_exception_ptr(DocumentError::cancelled()));
        });
        return;
    }
    ImageLibrary& lib = *m_library;
    const bool inBackups = PreviousCopies::isInBackups(fileURL());
    const bool atOwnPlace = samePlace(fileURL(), url);

    // Nothing the user cares about changed: nothing is written.
    if (operation == SaveOperation::save && m_lastSavedData && !inBackups && atOwnPlace
        && CatalogWriter::canWriteInPlace(url) && !hasRealChangesNow()) {
        // The edited mark can be set although hasRealChangesNow() finds no difference, so it is
        // cleared here without a write.
        if (isDocumentEdited()) {
            Document::updateChangeCount(ChangeKind::cleared);
            refreshEditedTitle();
        }
        // Finished sources are reported as after a real save. A source whose done is unset counts
        // as unfinished.
        QSet<QString> done;
        if (const std::optional<UnfinishedAdd>& record = lib.unfinishedAdd.get())
            for (const UnfinishedAdd::Source& source : record->sources)
                if (source.done.value_or(false))
                    done.insert(source.path);
        lib.addRecordSaved(done);
        if (completion)
            completion(nullptr);
        return;
    }

    // Taken before the write, so that saveFinished() can compare the old place with the target.
    const std::optional<QString> previousURL = fileURL();
    CatalogData snapshot = currentCatalogData();
    // This moment belongs to the snapshot just taken. saveFinished() hands both to m_changes, so
    // edits made from here on still count as unsaved.
    m_savedMoment = m_changes.moment(lib);
    // A first identifier is kept by the document at once, even if the save fails. For a new place
    // only the snapshot gets one: a catalog with identifier A saved elsewhere writes B, but
    // m_catalogID stays A until saveFinished() sees success, and keeps A after a saveTo.
    if (!m_catalogID) {
        m_catalogID = newCatalogID();
        snapshot.catalogID = m_catalogID;
    } else if (previousURL && !atOwnPlace) {
        // A package at a new place is another catalog from now on: with the
        // same identifier the two would share one backup slot.
        snapshot.catalogID = newCatalogID();
    }

    // Collected before afterSave() replaces the record, and reported only once the write has
    // succeeded.
    QSet<QString> finishedSources;
    if (snapshot.unfinishedAdd) {
        for (const UnfinishedAdd::Source& source : snapshot.unfinishedAdd->sources)
            if (source.done.value_or(false))
                finishedSources.insert(source.path);
        snapshot.unfinishedAdd = snapshot.unfinishedAdd->afterSave();
    }
    m_savingData = snapshot;
    const CatalogThumbnails::SaveSnapshot store = CatalogThumbnails::snapshot(lib.thumbnailStore);

    if (operation == SaveOperation::save && atOwnPlace && CatalogWriter::canWriteInPlace(url) && !inBackups) {
        WriteJob job;
        job.data = snapshot;
        job.kept = m_keptFields;
        for (auto it = store.writes.cbegin(); it != store.writes.cend(); ++it)
            job.files.thumbWrites.insert(it.key(), it->data);
        job.files.thumbDeletes = QStringList(store.deletes.cbegin(), store.deletes.cend());
        job.files.makePreviousCopy = true;
        job.files.catalogID = *snapshot.catalogID;
        const QString name = displayName();
        job.files.catalogName = name.isEmpty() ? CatalogSaveWords::catalogFallbackName() : name;
        job.files.expected = m_diskStamp;
        job.files.changedBy = m_openElsewhereBy;
        // The URL is stored with the job because it is what later tells this write from any other.
        m_writeJob = std::make_pair(std::move(job), url);
    }

    // The status bar tells of a save that lasts over a second.
    auto indicator = std::make_shared<SaveProgressIndicator>(lib.thumbnailProgress);
    QPointer<Catalog> self(this);
    Document::save(url, type, operation,
        [self, operation, snapshot, previousURL, url, store, finishedSources, completion, indicator](
            std::exception_ptr error) {
            // Comes before the check of self, so the indicator ends even when the catalog is gone.
            indicator->finish();
            if (!self) {
                if (completion)
                    completion(error);
                return;
            }
            self->saveFinished(error, operation, snapshot, previousURL, url, store, finishedSources);
            if (completion)
                completion(error);
        });
}

void Catalog::saveFinished(std::exception_ptr error, SaveOperation operation, const CatalogData& snapshot,
    const std::optional<QString>& previousURL, const QString& target,
    const CatalogThumbnails::SaveSnapshot& store, const QSet<QString>& finishedSources)
{
    // Cleared on success and failure alike: a leftover job would be taken for the next save's, and
    // fileWrapper() would go on returning the old record.
    m_savingData.reset();
    m_writeJob.reset();
    if (error) {
        // Everything stays as it was before the save; the user can save again.
        m_writtenBaseline.reset();
        m_savedMoment.reset();
        return;
    }
    ImageLibrary& lib = *m_library;
    CatalogSaveModel::Baseline written
        = m_writtenBaseline ? std::move(*m_writtenBaseline) : CatalogSaveModel::baseline(snapshot);
    // What changed while the write ran is found by the next check alone.
    if (m_savedMoment)
        m_changes.resetToSaved(std::move(written), *m_savedMoment);
    else
        m_changes.reset(std::move(written));
    m_savedMoment.reset();
    m_lastSavedData = snapshot;
    m_lastSavedData->tiles.reset();
    lib.followedSinceSave.clear();
    lib.embeddedSinceSave.clear();
    m_writtenBaseline.reset();
    CatalogThumbnails::markSaved(lib.thumbnailStore, store);
    if (operation != SaveOperation::saveTo)
        m_catalogID = snapshot.catalogID;
    if (m_catalogID && !PreviousCopies::isInBackups(target))
        Identity::set(*m_catalogID, target, Identity::catalogIDKey);
    m_diskStamp = CatalogStamp::of(target);
    if (previousURL && !samePlace(previousURL, target)) {
        removeMarkerInBackground(*previousURL);
        if (m_openReadOnly) {
            m_openReadOnly = false;
            m_openElsewhereBy.reset();
        }
    }
    // Tested after the block above, so a catalog that has just lost its read-only state is claimed
    // too.
    if (!m_openReadOnly)
        claimInUse();
    m_quietDirty = false;
    lib.addRecordSaved(finishedSources);
    // Runs last because it needs the new baseline; this is where edits made during the write show
    // up.
    recheckRealChanges();
}

bool Catalog::canAsynchronouslyWrite(const QString& url, const QString&, SaveOperation operation) const
{
    return operation == SaveOperation::save && m_writeJob && m_writeJob->second == url;
}

void Catalog::writeSafely(const QString& url, const QString& type, SaveOperation operation)
{
    if (operation == SaveOperation::save && m_writeJob && m_writeJob->second == url) {
        // The caller holds the write lock; the write never reads the library.
        unblockUserInteraction();
        const WriteJob& job = m_writeJob->first;
        // The baseline is made while the file is written and flushed.
        std::future<CatalogSaveModel::Baseline> baseline;
        // std::async throws system_error when no thread can be started. The future then stays
        // invalid and the baseline is computed after the write instead.
        try {
            baseline
                = std::async(std::launch::async, [&job] { return CatalogSaveModel::baseline(job.data); });
        } catch (const std::system_error&) {
        }
        // If this throws, the future's destructor waits for the baseline thread, so the job it
        // refers to outlives it.
        const std::optional<CatalogStamp> stamp = CatalogWriter::writeInPlace(
            job.files, url, [&job] { return CatalogFormat::encode(job.data, job.kept.get()); });
        if (stamp)
            m_diskStamp = stamp;
        m_writtenBaseline = baseline.valid() ? baseline.get() : CatalogSaveModel::baseline(job.data);
        return;
    }
    Document::writeSafely(url, type, operation);
}

void Catalog::write(const QString& url, const QString& type, SaveOperation operation,
    const std::optional<QString>& originalContentsURL)
{
    // Every file and folder of the new package is flushed as it is written.
    Document::write(url, type, operation, originalContentsURL);
}

FileWrapper Catalog::fileWrapper(const QString&)
{
    // The quiet override wins, then the snapshot of a running save, so the package does not pick
    // up later edits; the live library is read only when neither is set.
    const CatalogData record = m_quietOverride ? *m_quietOverride
        : m_savingData                         ? *m_savingData
                                               : currentCatalogData();
    FileWrapper package = FileWrapper::folder();
    package.children.insert(QStringLiteral("catalog.plist"),
        FileWrapper::file(CatalogFormat::encode(record, m_keptFields.get())));
    package.children.insert(QStringLiteral("Thumbnails"),
        CatalogThumbnails::folderForSave(m_library->thumbnailStore, m_quietItems ? &*m_quietItems : nullptr));
    return package;
}

DocumentError Catalog::willPresentError(std::exception_ptr error)
{
    try {
        // The error must not be null, since rethrowing a null pointer is undefined.
        std::rethrow_exception(error);
    } catch (const CatalogChangedElsewhere& changed) {
        return changedElsewhereError(changed);
    } catch (const DocumentError& failure) {
        // A change made elsewhere may arrive wrapped in a document error. It is looked for first,
        // or it would be worded as an ordinary file failure; any other underlying error is ignored
        // and the outer one decides.
        if (failure.underlying) {
            try {
                std::rethrow_exception(failure.underlying);
            } catch (const CatalogChangedElsewhere& changed) {
                return changedElsewhereError(changed);
            } catch (...) {
            }
        }
        if (failure.domain == QLatin1String(CatalogSaveFailure::saveDomain)
            || failure.code == DocumentError::userCancelled)
            return failure;
        // Both ends count: 512 and 642 are reworded, 643 is not unless it equals noSuchFile.
        const bool fileError = failure.domain == QLatin1String(DocumentError::fileDomain)
            && ((failure.code >= 512 && failure.code <= 642) || failure.code == DocumentError::noSuchFile);
        if (fileError || failure.isPosix())
            return CatalogSaveFailure::error(failure, displayName());
        return failure;
    } catch (...) {
    }
    return Document::willPresentError(error);
}

} // namespace vt
