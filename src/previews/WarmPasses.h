#pragma once

#include "filestate/FileStamp.h"
#include "library/ImageAsset.h"
#include "previews/AbsentFolders.h"
#include "previews/ThumbnailService.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>

namespace vt {

class CatalogPictures;
class ImageLibrary;
class ReturnedFiles;

// The picture passes of one catalog: the items of one appended batch on local
// drives, at once (one batch after another, no progress of their own), and
// every item still without a stored picture, with the library's picture
// progress. At most 4 pictures are under way at once (1 when the machine runs
// hot); the whole-catalog pass waits while the machine runs at its minimal
// tier, a batch pass ends. Pictures are stored and failures counted through
// the catalog's pictures.
//
// Files that cannot be reached cost a pass nothing: an item whose file state
// says missing, replaced, in the Trash or on a drive that is not connected,
// whose drive is known not to answer, or whose folder is not there (looked at
// once per folder, off the main thread) is passed over like one that has its
// picture. When such files become usable again, their items are pictured like
// a batch, on every drive. Main thread.
class WarmPasses : public QObject {
    Q_OBJECT
public:
    using IDSet = QSet<QUuid>;

    WarmPasses(ImageLibrary& library, CatalogPictures& pictures);
    ~WarmPasses() override;

    void warmNewlyAdded(const IDSet& ids);
    void warmAllThumbnails();
    // Items whose files became usable again: a batch pass, on network drives too.
    void warmFilesBack(const IDSet& ids);
    // Ends the batch passes, and those asked for but not begun.
    void stopAddWarm();
    // A user's Stop, a close or a new load: every pass ends, the progress
    // finishes at what was done.
    void stopPicturePasses();
    // Whole-catalog passes now running.
    int sweepRunning() const { return m_sweepRunning; }
    // The revision of the library's list the running whole-catalog pass goes
    // through; none without one. It follows changes made in place.
    std::optional<quint64> wholePassListRevision() const;

private:
    struct WarmPass;
    void queueBatch(const IDSet& ids, bool anyDrive);
    AbsentFolders::Look folderLook() const;
    void lookAtFolders(const std::shared_ptr<WarmPass>& pass);
    void warmStep(const std::shared_ptr<WarmPass>& pass);
    // Takes up the library's list when it holds the same items at the same
    // places as the pass's copy, which would otherwise keep every item a
    // catch-up replaced alive until the pass ends.
    void followInPlaceChanges(WarmPass& pass);
    // `item` is the pass's own copy of the item the picture was asked for;
    // `stamp` the file's when its decoding failed.
    void warmResult(const std::shared_ptr<WarmPass>& pass, const ImageAsset& item,
        std::optional<ThumbnailService::Result> result, bool decodeFailed,
        const std::optional<FileStamp>& stamp);
    void warmEnd(const std::shared_ptr<WarmPass>& pass);
    void runNextAddWarm();

    ImageLibrary& m_library;
    CatalogPictures& m_pictures;
    int m_sweepRunning = 0;
    std::shared_ptr<WarmPass> m_warmPass;
    QList<std::shared_ptr<WarmPass>> m_addWarmQueue;
    std::shared_ptr<WarmPass> m_addWarmRunning;
    std::uint64_t m_addWarmEpoch = 0;
    // Items whose picture some pass has asked for and not yet received.
    IDSet m_underWay;
    std::unique_ptr<ReturnedFiles> m_returned;
};

} // namespace vt
