#include "previews/WarmPasses.h"

#include "library/ImageLibrary.h"
#include "platform/MainDelivery.h"
#include "platform/ReleaseElsewhere.h"
#include "platform/WorkTier.h"
#include "previews/CatalogPictures.h"
#include "previews/PreviewCopy.h"
#include "previews/StampLookups.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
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

double uptimeSeconds()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

struct WarmPasses::WarmPass {
    bool wholeCatalog = false;
    std::uint64_t epoch = 0;
    IDSet ids; // a batch pass: the items asked for
    QList<ImageAsset> items;
    qsizetype cursor = 0;
    int underWay = 0;
    int done = 0;
    bool cancelled = false;
    bool ended = false;
    double lastPublish = -1;
    // The pictures under way, by number: a picture that came is let go of,
    // so that an ending pass cancels only what is still under way.
    std::uint64_t ticketsMade = 0;
    std::unordered_map<std::uint64_t, ThumbnailService::Ticket> tickets;
    std::shared_ptr<WorkTier::Park> park;
    // The pass goes on in a later turn.
    bool resumeAsked = false;
};

WarmPasses::WarmPasses(ImageLibrary& library, CatalogPictures& pictures)
    : m_library(library)
    , m_pictures(pictures)
{
}

WarmPasses::~WarmPasses() = default;

void WarmPasses::warmNewlyAdded(const IDSet& ids)
{
    if (ids.isEmpty() || m_library.isClosed)
        return;
    auto pass = std::make_shared<WarmPass>();
    pass->ids = ids;
    pass->epoch = m_addWarmEpoch;
    m_addWarmQueue.append(pass);
    if (!m_addWarmRunning)
        runNextAddWarm();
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
    QList<ImageAsset> items;
    for (const ImageAsset& item : m_library.assets.get())
        if (pass->ids.contains(item.id()))
            items.append(item);
    // Files on network drives wait for the whole-catalog pass: an add must not
    // read them while it lists their folders.
    const auto& onNetworkDrive = m_pictures.seams.onNetworkDrive;
    auto network = onNetworkDrive ? onNetworkDrive : std::function<bool(const QString&)>(&isOnNetworkDrive);
    QPointer<WarmPasses> self(this);
    QThreadPool::globalInstance()->start([self, pass, items, network] {
        QList<ImageAsset> local;
        for (const ImageAsset& item : items)
            if (!network(item.path()))
                local.append(item);
        MainDelivery::post([self, pass, local] {
            if (!self || pass->ended)
                return;
            if (local.isEmpty() || pass->cancelled || pass->epoch != self->m_addWarmEpoch) {
                self->warmEnd(pass);
                return;
            }
            pass->items = local;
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
    if (m_library.addStage.get() != AddStage::none)
        m_library.setAddStage(AddStage::previews);
    m_library.thumbnailProgress->begin(int(pass->items.size()));
    m_library.userInteractedSinceLoad.set(false);
    m_warmPass = pass;
    m_library.thumbnailsLoading = true;
    ++m_sweepRunning;
    warmStep(pass);
}

void WarmPasses::warmStep(const std::shared_ptr<WarmPass>& pass)
{
    if (pass->ended || pass->park)
        return;
    const qsizetype count = pass->items.size();
    qsizetype lookedAt = 0;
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
        const ImageAsset item = pass->items.at(pass->cursor++);
        if (m_library.thumbnailStore.hasCached(item.id()) || !m_pictures.tries().thumbnailTryAllowed(item)) {
            if (pass->wholeCatalog)
                ++pass->done;
            continue;
        }
        ++pass->underWay;
        QPointer<WarmPasses> self(this);
        const QString path = item.path();
        const std::uint64_t number = ++pass->ticketsMade;
        pass->tickets.emplace(number,
            ThumbnailService::shared().generate(path, kPassSide, pass->wholeCatalog,
                [self, pass, item, path, number](std::optional<ThumbnailService::Result> r) {
                    const bool failed = !r && ThumbnailService::shared().takeDecodeFailure(path);
                    // Delivered in a later turn, after the ticket was kept.
                    MainDelivery::post([self, pass, item, path, number, r = std::move(r), failed]() mutable {
                        pass->tickets.erase(number);
                        if (self)
                            self->warmResult(pass, item, path, std::move(r), failed);
                    });
                }));
    }
    if (pass->wholeCatalog) {
        const double now = uptimeSeconds();
        if (pass->done == count || now - pass->lastPublish >= kProgressEverySeconds) {
            m_library.thumbnailProgress->done.set(pass->done);
            pass->lastPublish = now;
        }
    }
    if (pass->underWay == 0 && pass->cursor >= count && !pass->park && !pass->resumeAsked)
        warmEnd(pass);
}

void WarmPasses::warmResult(const std::shared_ptr<WarmPass>& pass, const ImageAsset& item,
    const QString& path, std::optional<ThumbnailService::Result> result, bool decodeFailed)
{
    --pass->underWay;
    if (pass->ended || pass->cancelled)
        return;
    if (!result) {
        if (decodeFailed)
            m_pictures.tries().noteThumbnailFailure(item, StampLookups::stampOf(path));
    } else {
        // Only the whole-catalog pass keeps a provisional mark.
        m_pictures.storeMadePicture(
            item.id(), pass->wholeCatalog && result->provisional, result->data, result->ext);
        if (pass->wholeCatalog && m_library.addStage.get() != AddStage::none)
            m_pictures.noteFirstPass(QFileInfo(path).fileName(), result->source);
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
    for (const auto& [number, ticket] : std::exchange(pass->tickets, {}))
        ThumbnailService::shared().cancel(ticket);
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
