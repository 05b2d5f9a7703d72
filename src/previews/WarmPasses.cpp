#include "previews/WarmPasses.h"

#include "library/ImageLibrary.h"
#include "platform/MainDelivery.h"
#include "platform/PathText.h"
#include "platform/ReleaseElsewhere.h"
#include "platform/SteadySeconds.h"
#include "platform/WorkPool.h"
#include "platform/WorkTier.h"
#include "previews/AbsentFolders.h"
#include "previews/CatalogPictures.h"
#include "previews/PictureReach.h"
#include "previews/PreviewCopy.h"
#include "previews/ReturnedFiles.h"
#include "previews/StampLookups.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vt {

namespace {

constexpr double kPassSide = 1024;
constexpr double kProgressEverySeconds = 0.016;
// Items a pass looks at in one turn: items that need no picture are passed
// over without a pause, and a large catalog of them would hold the turn.
constexpr qsizetype kLookedAtPerTurn = 4096;

WorkTier::Tier tierNow()
{
    return WorkTier::shared().tier.get();
}

// Pictures under way at once: 4 at the normal tier, else 1.
int passWidth()
{
    return tierNow() == WorkTier::Tier::normal ? 4 : 1;
}

} // namespace

struct WarmPasses::WarmPass {
    bool wholeCatalog = false;
    // Files back: not held back from network drives as an add's batches are.
    bool anyDrive = false;
    std::uint64_t epoch = 0;
    IDSet ids; // a batch pass: the items asked for
    QList<ImageAsset> items;
    // Of the whole-catalog pass: the library's list revision `items` is.
    quint64 itemsRevision = 0;
    qsizetype cursor = 0;
    int underWay = 0;
    int done = 0;
    bool cancelled = false;
    bool ended = false;
    double lastPublish = -1;
    // The pictures under way, by number: a picture that came is let go of,
    // so that an ending pass cancels only what is still under way.
    std::uint64_t ticketsMade = 0;
    struct Asked {
        ThumbnailService::Ticket ticket;
        QUuid id;
    };
    std::unordered_map<std::uint64_t, Asked> tickets;
    std::shared_ptr<WorkTier::Park> park;
    // The pass goes on in a later turn.
    bool resumeAsked = false;
    // The folders of its files that are not there, and each item's mark by
    // its place in `items`. While they are being looked at, the pass asks for
    // no picture.
    QSet<QString> absentFolders;
    std::vector<AbsentFolders::Mark> marks;
    bool looking = false;

    bool inAbsentFolder(qsizetype at, const ImageAsset& item) const
    {
        if (looking || absentFolders.isEmpty())
            return false;
        if (at < qsizetype(marks.size()) && marks[std::size_t(at)] != AbsentFolders::Mark::unknown)
            return marks[std::size_t(at)] == AbsentFolders::Mark::absent;
        return absentFolders.contains(PathText::folderOf(item.path()));
    }
};

WarmPasses::WarmPasses(ImageLibrary& library, CatalogPictures& pictures)
    : m_library(library)
    , m_pictures(pictures)
    , m_returned(std::make_unique<ReturnedFiles>(library, [this](const IDSet& back) {
        m_pictures.tries().noteFilesBack(back);
        warmFilesBack(back);
    }))
{
}

WarmPasses::~WarmPasses() = default;

void WarmPasses::warmNewlyAdded(const IDSet& ids)
{
    queueBatch(ids, false);
}

void WarmPasses::warmFilesBack(const IDSet& ids)
{
    queueBatch(ids, true);
}

void WarmPasses::queueBatch(const IDSet& ids, bool anyDrive)
{
    if (ids.isEmpty() || m_library.isClosed)
        return;
    auto pass = std::make_shared<WarmPass>();
    pass->ids = ids;
    pass->anyDrive = anyDrive;
    pass->epoch = m_addWarmEpoch;
    m_addWarmQueue.append(pass);
    if (!m_addWarmRunning)
        runNextAddWarm();
}

AbsentFolders::Look WarmPasses::folderLook() const
{
    const CatalogPictures::Seams& seams = m_pictures.seams;
    return { seams.folderThere, seams.onNetworkDrive, seams.driveKnownUnreachable };
}

// Batch passes run one after another, in the order they were asked for.
void WarmPasses::runNextAddWarm()
{
    while (!m_addWarmQueue.isEmpty() && m_addWarmQueue.first()->epoch != m_addWarmEpoch)
        m_addWarmQueue.removeFirst();
    if (m_addWarmQueue.isEmpty()) {
        m_addWarmRunning.reset();
        return;
    }
    const std::shared_ptr<WarmPass> pass = m_addWarmQueue.takeFirst();
    m_addWarmRunning = pass;
    // Files on network drives wait for the whole-catalog pass: an add must not
    // read them while it lists their folders.
    const auto& onNetworkDrive = m_pictures.seams.onNetworkDrive;
    auto network = onNetworkDrive ? onNetworkDrive : std::function<bool(const QString&)>(&isOnNetworkDrive);
    QPointer<WarmPasses> self(this);
    std::weak_ptr<WarmPass> weak = pass;
    // The pass's items are picked from the list as it is now, off the main
    // thread: the files of a whole drive that came back may be a million.
    WorkPool::start([self, weak, all = m_library.assets.get(), ids = pass->ids, network,
                                             anyDrive = pass->anyDrive, look = folderLook()] {
        QList<ImageAsset> local;
        for (const ImageAsset& item : all)
            if (ids.contains(item.id()) && (anyDrive || !network(item.path())))
                local.append(item);
        AbsentFolders::Found absent = AbsentFolders::of(local, look);
        MainDelivery::post([self, weak, local, absent = std::move(absent)]() mutable {
            const std::shared_ptr<WarmPass> pass = weak.lock();
            if (!self || !pass || pass->ended)
                return;
            if (local.isEmpty() || pass->cancelled || pass->epoch != self->m_addWarmEpoch) {
                self->warmEnd(pass);
                return;
            }
            pass->items = local;
            pass->absentFolders = std::move(absent.absent);
            pass->marks = std::move(absent.marks);
            self->warmStep(pass);
        });
    });
}

// The whole-catalog pass passes over what needs no picture meanwhile.
void WarmPasses::lookAtFolders(const std::shared_ptr<WarmPass>& pass)
{
    pass->looking = true;
    QPointer<WarmPasses> self(this);
    std::weak_ptr<WarmPass> weak = pass;
    WorkPool::start([self, weak, items = pass->items, look = folderLook()]() mutable {
        // The copy goes before the looks, which may wait on slow drives.
        const AbsentFolders::Places places = AbsentFolders::placesOf(items);
        items = {};
        AbsentFolders::Found absent = AbsentFolders::absentAmong(places, look);
        MainDelivery::post([self, weak, absent = std::move(absent)]() mutable {
            const std::shared_ptr<WarmPass> pass = weak.lock();
            if (!self || !pass || pass->ended)
                return;
            pass->absentFolders = std::move(absent.absent);
            pass->marks = std::move(absent.marks);
            pass->looking = false;
            self->warmStep(pass);
        });
    });
}

void WarmPasses::stopAddWarm()
{
    ++m_addWarmEpoch;
    m_addWarmQueue.clear();
    if (const std::shared_ptr<WarmPass> running = m_addWarmRunning) {
        running->cancelled = true;
        warmEnd(running);
    }
}

void WarmPasses::stopPicturePasses()
{
    m_library.sharpenWhenPicturesEnd = false;
    stopAddWarm();
    if (const std::shared_ptr<WarmPass> pass = m_warmPass) {
        pass->cancelled = true;
        warmEnd(pass);
        m_library.thumbnailProgress->finish(pass->done);
    }
}

void WarmPasses::warmAllThumbnails()
{
    if (m_library.isClosed || m_library.isScanning.get())
        return;
    if (const std::shared_ptr<WarmPass> old = m_warmPass) {
        old->cancelled = true;
        warmEnd(old);
    }
    stopAddWarm();
    auto pass = std::make_shared<WarmPass>();
    pass->wholeCatalog = true;
    pass->items = m_library.assets.get();
    pass->itemsRevision = m_library.assets.revision();
    if (m_library.addStage.get() != AddStage::none)
        m_library.setAddStage(AddStage::previews);
    m_library.thumbnailProgress->begin(int(pass->items.size()));
    m_library.userInteractedSinceLoad.set(false);
    m_warmPass = pass;
    m_library.thumbnailsLoading = true;
    ++m_sweepRunning;
    lookAtFolders(pass);
    warmStep(pass);
}

std::optional<quint64> WarmPasses::wholePassListRevision() const
{
    if (!m_warmPass || m_warmPass->ended)
        return std::nullopt;
    return m_warmPass->itemsRevision;
}

void WarmPasses::followInPlaceChanges(WarmPass& pass)
{
    const quint64 now = m_library.assets.revision();
    // The marks the look brings are of the pass's copy: it is followed once they are in.
    if (!pass.wholeCatalog || pass.looking || pass.itemsRevision == now)
        return;
    const ImageLibrary::Items& current = m_library.assets.get();
    if (current.size() != pass.items.size())
        return;
    const std::optional<QList<qsizetype>> changed
        = m_library.itemTrail().changedBetween(pass.itemsRevision, now);
    if (!changed)
        return;
    for (const qsizetype at : *changed)
        if (current.at(at).id() != pass.items.at(at).id())
            return;
    // A changed item may be in another folder now: its folder is found again.
    for (const qsizetype at : *changed)
        if (at < qsizetype(pass.marks.size()))
            pass.marks[std::size_t(at)] = AbsentFolders::Mark::unknown;
    ReleaseElsewhere::replace(pass.items, current);
    pass.itemsRevision = now;
}

void WarmPasses::warmStep(const std::shared_ptr<WarmPass>& pass)
{
    if (pass->ended || pass->park)
        return;
    followInPlaceChanges(*pass);
    const qsizetype count = pass->items.size();
    qsizetype lookedAt = 0;
    PictureReach reach(m_library, m_pictures.seams.driveKnownUnreachable);
    while (pass->cursor < count && pass->underWay < passWidth()) {
        if (++lookedAt > kLookedAtPerTurn) {
            if (!std::exchange(pass->resumeAsked, true)) {
                QPointer<WarmPasses> self(this);
                QTimer::singleShot(std::chrono::milliseconds(1), Qt::PreciseTimer, this, [self, pass] {
                    pass->resumeAsked = false;
                    if (self)
                        self->warmStep(pass);
                });
            }
            break;
        }
        // A closed catalog ends its passes.
        if (m_library.isClosed)
            pass->cancelled = true;
        if (pass->cancelled || (!pass->wholeCatalog && pass->epoch != m_addWarmEpoch)) {
            warmEnd(pass);
            return;
        }
        if (tierNow() == WorkTier::Tier::minimal) {
            if (!pass->wholeCatalog) {
                warmEnd(pass);
                return;
            }
            // The whole-catalog pass waits for a lighter tier and goes on.
            QPointer<WarmPasses> self(this);
            pass->park = WorkTier::shared().waitWhileMinimal([self, pass] {
                MainDelivery::post([self, pass] {
                    pass->park.reset();
                    if (self)
                        self->warmStep(pass);
                });
            });
            break;
        }
        const ImageAsset item = pass->items.at(pass->cursor);
        // Files that cannot be reached cost nothing: no stamp is looked up,
        // nothing is opened. The cheapest first: a catalog of a drive that is
        // not connected is passed over by its file state, or before that is
        // known, by its folders.
        bool skip = reach.knownUnreachable(item) || pass->inAbsentFolder(pass->cursor, item)
            || m_library.thumbnailStore.hasCached(item.id()) || m_underWay.contains(item.id());
        if (!skip) {
            // Goes on once the folders have been looked at.
            if (pass->looking)
                break;
            skip = !m_pictures.tries().thumbnailTryAllowed(item);
        }
        ++pass->cursor;
        if (skip) {
            if (pass->wholeCatalog)
                ++pass->done;
            continue;
        }
        ++pass->underWay;
        m_underWay.insert(item.id());
        QPointer<WarmPasses> self(this);
        const QString path = item.path();
        const std::uint64_t number = ++pass->ticketsMade;
        ThumbnailService::Ticket ticket = ThumbnailService::shared().generate(path, kPassSide,
            pass->wholeCatalog, [self, pass, item, path, number](std::optional<ThumbnailService::Result> r) {
                const bool failed = !r && ThumbnailService::shared().takeDecodeFailure(path);
                // Looked up here, not on the main thread.
                const std::optional<FileStamp> stamp = failed ? StampLookups::stampOf(path) : std::nullopt;
                // Delivered in a later turn, after the ticket was kept.
                MainDelivery::post([self, pass, item, number, r = std::move(r), failed, stamp]() mutable {
                    const bool asked = pass->tickets.erase(number) > 0;
                    if (!self)
                        return;
                    if (asked)
                        self->m_underWay.remove(item.id());
                    self->warmResult(pass, item, std::move(r), failed, stamp);
                });
            });
        pass->tickets.emplace(number, WarmPass::Asked { std::move(ticket), item.id() });
    }
    if (pass->wholeCatalog) {
        const double now = SteadySeconds::now();
        if (pass->done == count || now - pass->lastPublish >= kProgressEverySeconds) {
            m_library.thumbnailProgress->done.set(pass->done);
            pass->lastPublish = now;
        }
    }
    if (pass->underWay == 0 && pass->cursor >= count && !pass->park && !pass->resumeAsked)
        warmEnd(pass);
}

void WarmPasses::warmResult(const std::shared_ptr<WarmPass>& pass, const ImageAsset& item,
    std::optional<ThumbnailService::Result> result, bool decodeFailed, const std::optional<FileStamp>& stamp)
{
    --pass->underWay;
    if (pass->ended || pass->cancelled)
        return;
    if (!result) {
        if (decodeFailed)
            m_pictures.tries().noteThumbnailFailure(item, stamp);
    } else {
        // Only the whole-catalog pass keeps a provisional mark.
        m_pictures.storeMadePicture(
            item.id(), pass->wholeCatalog && result->provisional, result->data, result->ext);
        if (pass->wholeCatalog && m_library.addStage.get() != AddStage::none)
            m_pictures.noteFirstPass(QFileInfo(item.path()).fileName(), result->source);
    }
    if (pass->wholeCatalog)
        ++pass->done;
    warmStep(pass);
}

void WarmPasses::warmEnd(const std::shared_ptr<WarmPass>& pass)
{
    if (pass->ended)
        return;
    pass->ended = true;
    const int count = int(pass->items.size());
    // The pass's copy of the list may be the last holder of items changed
    // since it began: at a million items freeing them took a turn.
    ReleaseElsewhere::list(std::move(pass->items));
    if (pass->park) {
        pass->park->cancel();
        pass->park.reset();
    }
    // Pictures still under way are not applied.
    for (const auto& [number, asked] : std::exchange(pass->tickets, {})) {
        m_underWay.remove(asked.id);
        ThumbnailService::shared().cancel(asked.ticket);
    }
    if (!pass->wholeCatalog) {
        if (m_addWarmRunning == pass)
            runNextAddWarm();
        return;
    }
    --m_sweepRunning;
    if (m_warmPass == pass) {
        m_warmPass.reset();
        m_library.thumbnailsLoading = false;
    }
    if (pass->cancelled)
        return;
    m_library.thumbnailProgress->finish(count);
    m_library.previewsEnded(count);
    if (std::exchange(m_library.sharpenWhenPicturesEnd, false) && !m_library.detailsRunning) {
        m_library.sharpenPreviews();
        if (!m_library.sharpenProgress.get())
            m_library.emitPhases(false);
    }
}

} // namespace vt
