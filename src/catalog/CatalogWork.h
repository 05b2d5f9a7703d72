#pragma once

#include <QMetaObject>

#include <memory>

namespace vt {

class AddRun;
class CatalogPictures;
class CatchUp;
class DetailsPass;
class DragOutWork;
class EmbedRun;
class FileCheckRun;
class FolderWatching;
class FindRun;
class GPSCensus;
class ImageLibrary;
class LongWork;
class ReadChanges;
class Rebuild;
class Relocation;

// The background work that drives one catalog's library. Each pipeline is an
// object of its own subsystem, made with the catalog, talking to the library
// through its model, and gone before the library is. Where one pipeline's end
// starts another, the hand-over is wired here, so the pipelines do not know of
// each other. Main thread.
class CatalogWork {
public:
    explicit CatalogWork(ImageLibrary& library);
    ~CatalogWork();
    CatalogWork(const CatalogWork&) = delete;
    CatalogWork& operator=(const CatalogWork&) = delete;

    CatalogPictures& pictures() { return *m_pictures; }
    AddRun& addRun() { return *m_addRun; }
    CatchUp& catchUp() { return *m_catchUp; }
    DetailsPass& detailsPass() { return *m_detailsPass; }
    Rebuild& rebuild() { return *m_rebuild; }
    ReadChanges& readChanges() { return *m_readChanges; }
    EmbedRun& embedRun() { return *m_embedRun; }
    LongWork& longWork() { return *m_longWork; }
    FolderWatching& folderWatching() { return *m_folderWatching; }
    // The check run of the catalog's files, with the watching fed by its
    // results; made by the application's wiring, so catalogs made without a
    // window (tests, previews of packages) never look at their files.
    void startFileChecks();
    // None until startFileChecks().
    FileCheckRun* fileChecks() { return m_fileChecks.get(); }
    FindRun& findRun() { return *m_findRun; }
    DragOutWork& dragOuts() { return *m_dragOuts; }
    Relocation& relocation() { return *m_relocation; }

private:
    ImageLibrary& m_library;
    std::unique_ptr<GPSCensus> m_gpsCensus;
    std::unique_ptr<CatalogPictures> m_pictures;
    std::unique_ptr<AddRun> m_addRun;
    std::unique_ptr<CatchUp> m_catchUp;
    std::unique_ptr<DetailsPass> m_detailsPass;
    std::unique_ptr<Rebuild> m_rebuild;
    // Reads through the rebuild: made after it and gone before it.
    std::unique_ptr<ReadChanges> m_readChanges;
    std::unique_ptr<EmbedRun> m_embedRun;
    std::unique_ptr<LongWork> m_longWork;
    std::unique_ptr<FolderWatching> m_folderWatching;
    std::unique_ptr<FileCheckRun> m_fileChecks;
    // Takes the library's find signals for as long as it lives.
    std::unique_ptr<FindRun> m_findRun;
    // Drags of the catalog's files out of its window.
    std::unique_ptr<DragOutWork> m_dragOuts;
    // Served through the library: made after the pipelines it hands over to.
    std::unique_ptr<Relocation> m_relocation;
    QMetaObject::Connection m_zonesAfterOutsideData;
    QMetaObject::Connection m_typedIntoVocabulary;
    QMetaObject::Connection m_followRoots;
};

} // namespace vt
