#include "catalog/CatalogWork.h"

#include "adding/AddRun.h"
#include "adding/CatchUp.h"
#include "adding/LongWork.h"
#include "capture/GPSCensus.h"
#include "catalog/FolderWatching.h"
#include "details/DetailsPass.h"
#include "details/ReadChanges.h"
#include "details/Rebuild.h"
#include "embed/EmbedRun.h"
#include "filecheck/FileCheckRun.h"
#include "fileops/DragOutWork.h"
#include "find/FindRun.h"
#include "library/ImageLibrary.h"
#include "library/Vocabulary.h"
#include "previews/CatalogPictures.h"
#include "previews/PreviewCopy.h"
#include "relocate/Relocation.h"

namespace vt {

CatalogWork::CatalogWork(ImageLibrary& library)
    : m_library(library)
    , m_gpsCensus(std::make_unique<GPSCensus>(library))
    , m_pictures(std::make_unique<CatalogPictures>(library))
    , m_addRun(std::make_unique<AddRun>(library))
    , m_catchUp(std::make_unique<CatchUp>(library))
    , m_detailsPass(std::make_unique<DetailsPass>(library))
    , m_rebuild(std::make_unique<Rebuild>(library))
    , m_readChanges(std::make_unique<ReadChanges>(library, *m_rebuild))
    , m_embedRun(std::make_unique<EmbedRun>(library))
    , m_longWork(std::make_unique<LongWork>(library))
    , m_folderWatching(std::make_unique<FolderWatching>(library))
    , m_findRun(std::make_unique<FindRun>(library))
    , m_dragOuts(std::make_unique<DragOutWork>(library))
    , m_relocation(std::make_unique<Relocation>(library))
{
    // The library's hand-overs reach this catalog's pipelines.
    m_library.setPictures(m_pictures.get());
    m_library.setAddRun(m_addRun.get());
    m_library.setCatchUp(m_catchUp.get());
    m_library.setDetailsPass(m_detailsPass.get());
    m_library.setReadChanges(m_readChanges.get());
    m_library.setEmbedding(m_embedRun.get());
    m_library.setLongWork(m_longWork.get());
    // Preview copies read less from a drive while an add lists its folders.
    m_addRun->listing.started = [](const QString& drive) { PreviewCopy::shared().listingStarted(drive); };
    m_addRun->listing.ended = [](const QString& drive) { PreviewCopy::shared().listingEnded(drive); };
    // New time-zone data or GPS trust may put positions into other zones.
    m_zonesAfterOutsideData = QObject::connect(&library, &ImageLibrary::outsideDataChanged,
        [catchUp = m_catchUp.get()] { catchUp->fillLocationZones(); });
    // Roots that opening could not resolve are followed where they went.
    m_followRoots = QObject::connect(&library, &ImageLibrary::movedRootsToFollow,
        [relocation = m_relocation.get()](
            const QList<AccessRoot>& roots) { relocation->followMovedRoots(roots); });
    // Typed list values enter the vocabulary of their field.
    m_typedIntoVocabulary = QObject::connect(&library, &ImageLibrary::listValueTyped,
        [](MetaField field, const QString& value) { Vocabulary::shared().add(field, value); });
}

void CatalogWork::startFileChecks()
{
    if (m_fileChecks)
        return;
    m_fileChecks = std::make_unique<FileCheckRun>(m_library);
    // A full check's folders are the folders to watch; the shares it skipped
    // are looked at once they are due.
    FolderWatching* watching = m_folderWatching.get();
    m_fileChecks->foldersFound
        = [watching](const QStringList& folders) { watching->applyWatchFolders(folders); };
    m_fileChecks->sharesSkipped
        = [watching](const QSet<QString>& skipped, const QHash<QString, QDateTime>& last) {
              watching->scheduleNetworkCatchUp(skipped, last);
          };
    Rebuild* rebuild = m_rebuild.get();
    m_fileChecks->stampAdoption = [rebuild](const QSet<QUuid>& ids) { rebuild->adoptStamps(ids); };
}

CatalogWork::~CatalogWork()
{
    m_dragOuts.reset();
    m_fileChecks.reset();
    m_folderWatching->stop();
    QObject::disconnect(m_typedIntoVocabulary);
    QObject::disconnect(m_followRoots);
    QObject::disconnect(m_zonesAfterOutsideData);
    m_library.setLongWork(nullptr);
    m_library.setEmbedding(nullptr);
    m_library.setReadChanges(nullptr);
    m_library.setDetailsPass(nullptr);
    m_library.setCatchUp(nullptr);
    m_library.setAddRun(nullptr);
    m_library.setPictures(nullptr);
}

} // namespace vt
