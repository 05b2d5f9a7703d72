#include "library/ImageLibrary.h"

#include "capture/GPSTrust.h"
#include "filestate/FolderWatcher.h"
#include "grid/TileDetailPrefs.h"
#include "infopane/InfoPaneModel.h"
#include "library/PictureRole.h"
#include "list/MetaColumns.h"
#include "metadata/MediaFormats.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QDateTime>

#include <algorithm>

namespace vt {

namespace {

const char* const kTimeZoneDataChanged = "VT.timeZoneDataChanged";
constexpr double kWholeLibraryRefreshSeconds = 2.0;

} // namespace

bool ImageLibrary::CarriedEdits::isEmpty() const
{
    return !labelChangePending && !rating && !caption && !places && !orientation && text.isEmpty() && lists.isEmpty()
        && pending.isEmpty();
}

const QSet<QString>& ImageLibrary::imageExtensions()
{
    static const QSet<QString> extensions = MediaFormats::imageExtensions();
    return extensions;
}

const QSet<QString>& ImageLibrary::videoExtensions()
{
    static const QSet<QString> extensions = MediaFormats::videoExtensions();
    return extensions;
}

const QSet<QString>& ImageLibrary::supportedExtensions()
{
    static const QSet<QString> extensions = [] {
        QSet<QString> all = MediaFormats::imageExtensions();
        all += MediaFormats::videoExtensions();
        all += MediaFormats::audioExtensions();
        all += MediaFormats::documentExtensions();
        all += MediaFormats::designExtensions();
        all += MediaFormats::modelExtensions();
        all.insert(QString());
        return all;
    }();
    return extensions;
}

QStringList ImageLibrary::watchFolders(const Items& items, const QStringList& roots)
{
    QStringList paths;
    paths.reserve(items.size());
    for (const ImageAsset& asset : items)
        paths << asset.path();
    return FolderWatcher::watchFolders(paths, roots);
}

ImageLibrary::Hooks& ImageLibrary::hooks()
{
    static Hooks installed;
    return installed;
}

ImageLibrary::ImageLibrary(QObject* parent)
    : QObject(parent)
    , documentID(QUuid::createUuid())
{
    UserDefaults& defaults = UserDefaults::shared();
    gridVolume.set(defaults.floatValue(QStringLiteral("VT.grid.volume")));
    gridMuted.set(defaults.boolValue(QStringLiteral("VT.grid.muted")));
    tileDetails.set(TileDetailPrefs::newCatalogDetails());
    tileTextSize.set(TileDetailPrefs::newCatalogTextSize());
    listColumns.set(MetaColumns::defaultColumns());
    infoPaneExpandedSections.set(InfoPaneModel::allSectionTitles());

    m_keepInViewSettle.setSingleShot(true);
    m_keepInViewSettle.setInterval(250);
    connect(&m_keepInViewSettle, &QTimer::timeout, this, [this] {
        if (!selectedIDs->isEmpty())
            revealRequest.set(revealRequest + 1);
    });
    m_sortCheckTimer.setSingleShot(true);
    m_sortCheckTimer.setInterval(500);

    installReactions();
}

ImageLibrary::~ImageLibrary()
{
    if (m_timeZoneObserver)
        NotificationCenter::shared().removeObserver(m_timeZoneObserver);
    if (m_gpsTrustObserver)
        NotificationCenter::shared().removeObserver(m_gpsTrustObserver);
    GPSTrust::shared().forgetSource(reinterpret_cast<std::uintptr_t>(this));
}

void ImageLibrary::installReactions()
{
    assets.onDidSet([this](const Items&) { runItemsPipeline(); });
    transientStatus.onDidSet([this](const std::optional<QString>&) { ++m_statusGeneration; });

    hiddenLabelClasses.onDidSet([this](const QSet<int>& old) {
        if (old == hiddenLabelClasses.get())
            return;
        recomputeDisplayed();
        filterRevision.set(filterRevision + 1);
    });
    individuallyHiddenIDs.onDidSet([this](const IDSet& old) {
        if (old == individuallyHiddenIDs.get())
            return;
        recomputeDisplayed();
        filterRevision.set(filterRevision + 1);
    });

    selectedIDs.onDidSet([this](const IDSet& previous) { onSelectionChanged(previous); });
    gridVolume.onDidSet([this](const float&) {
        UserDefaults::shared().set(QStringLiteral("VT.grid.volume"), double(gridVolume.get()));
    });
    gridMuted.onDidSet([this](const bool& old) {
        if (old != gridMuted.get())
            UserDefaults::shared().set(QStringLiteral("VT.grid.muted"), gridMuted.get());
    });

    sortField.onDidSet([this](const std::optional<SortField>&) {
        if (sortField.get()) {
            lastSortField.set(sortField.get());
            lastSortAscending.set(sortAscending.get());
        }
    });
    sortAscending.onDidSet([this](const bool&) {
        if (sortField.get())
            lastSortAscending.set(sortAscending.get());
    });

    editedRatings.onDidSet([this](const auto&) { afterEditMapAssigned(true, false); });
    editedCaptions.onDidSet([this](const auto&) { afterEditMapAssigned(true, false); });
    editedTextFields.onDidSet([this](const auto&) { afterEditMapAssigned(true, false); });
    editedListFields.onDidSet([this](const auto&) { afterEditMapAssigned(true, false); });
    editedOrientations.onDidSet([this](const auto&) { afterEditMapAssigned(false, true); });
    editedLocationShown.onDidSet([this](const auto&) { afterEditMapAssigned(false, false); });
    pendingEmbedFields.onDidSet([this](const auto&) { afterEditMapAssigned(false, false); });

    isScanning.onDidSet([this](const bool& was) {
        const bool now = isScanning.get();
        if (was == now)
            return;
        if (!now) {
            sortOrderMayHaveChanged();
            return;
        }
        if (finishedCount.get())
            finishedCount.set(std::nullopt);
        beginAddStage();
    });

    connect(&m_sortCheckTimer, &QTimer::timeout, this, [this] { checkSortStillHolds(m_sortCheckGeneration); });
}

void ImageLibrary::runItemsPipeline()
{
    ++m_assetsRevision;
    if (!labelOnlyWrite)
        ++m_metadataRevision;
    recomputeDisplayed();
    sortOrderMayHaveChanged();
    if (findMatches && !findText->isEmpty() && hooks().runFind)
        hooks().runFind(*this, true, 0.05);
    if (!assets->isEmpty() && !m_hasEverHadItems)
        m_hasEverHadItems = true;
    if (!assets->isEmpty() && (!m_timeZoneObserver || !m_gpsTrustObserver))
        observeDataChanges();
}

void ImageLibrary::observeDataChanges()
{
    NotificationCenter& center = NotificationCenter::shared();
    if (!m_timeZoneObserver) {
        m_timeZoneObserver = center.observe(QString::fromLatin1(kTimeZoneDataChanged), this,
            [this](const Notification&) { reactToOutsideData(); });
    }
    if (!m_gpsTrustObserver) {
        m_gpsTrustObserver = center.observe(QString::fromLatin1(GPSTrust::kChanged), this,
            [this](const Notification&) { reactToOutsideData(); });
    }
}

void ImageLibrary::reactToOutsideData()
{
    if (hooks().fillLocationZones)
        hooks().fillLocationZones(*this);
    ++tileTextRevision;
    assets.set(assets.get());
    sortOrderMayHaveChanged();
    Q_EMIT outsideDataChanged();
}

void ImageLibrary::setAccessRoots(QList<AccessRoot> roots)
{
    m_accessRoots = std::move(roots);
    if (m_watcherRestartQueued)
        return;
    m_watcherRestartQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_watcherRestartQueued = false;
            if (hooks().restartWatcherIfNeeded)
                hooks().restartWatcherIfNeeded(*this);
        },
        Qt::QueuedConnection);
}

OrderSnapshot ImageLibrary::orderSnapshot() const
{
    OrderSnapshot snapshot;
    snapshot.order.reserve(assets->size());
    for (const ImageAsset& asset : assets.get())
        snapshot.order.append(asset.id());
    snapshot.sortField = sortField.get();
    snapshot.sortAscending = sortAscending.get();
    snapshot.lastSortField = lastSortField.get();
    snapshot.lastSortAscending = lastSortAscending.get();
    snapshot.selection = selectedIDs.get();
    snapshot.anchor = anchorID.get();
    return snapshot;
}

void ImageLibrary::setUndo(UndoableAction action)
{
    undoAction.set(std::move(action));
    ++undoGeneration;
    redoAction.set(std::nullopt);
    redoInverseAction.reset();
}

void ImageLibrary::undoOrder(const OrderSnapshot& snapshot)
{
    ++m_sortRun; // a sort still running must not overwrite the restored order
    // Items go back in the saved order; items that came since follow in their order.
    QHash<QUuid, qsizetype> position;
    position.reserve(assets->size());
    for (qsizetype i = 0; i < assets->size(); ++i)
        position.insert(assets->at(i).id(), i);
    Items restored;
    restored.reserve(assets->size());
    QSet<QUuid> placed;
    for (const QUuid& id : snapshot.order) {
        const auto it = position.constFind(id);
        if (it != position.constEnd() && !placed.contains(id)) {
            restored.append(assets->at(*it));
            placed.insert(id);
        }
    }
    for (const ImageAsset& asset : assets.get()) {
        if (!placed.contains(asset.id()))
            restored.append(asset);
    }
    bool sameOrder = restored.size() == assets->size();
    for (qsizetype i = 0; sameOrder && i < restored.size(); ++i)
        sameOrder = restored[i].id() == assets->at(i).id();
    if (!sameOrder)
        assets.set(std::move(restored));
    sortField.set(snapshot.sortField);
    sortAscending.set(snapshot.sortAscending);
    lastSortField.set(snapshot.lastSortField);
    lastSortAscending.set(snapshot.lastSortAscending);
    IDSet selection;
    for (const QUuid& id : snapshot.selection) {
        if (position.contains(id))
            selection.insert(id);
    }
    std::optional<QUuid> anchor;
    if (snapshot.anchor && position.contains(*snapshot.anchor))
        anchor = snapshot.anchor;
    else if (!selection.isEmpty())
        anchor = *selection.cbegin();
    selectedIDs.set(std::move(selection));
    anchorID.set(anchor);
    pruneSelectionToVisible();
    revealRequest.set(revealRequest + 1);
}

void ImageLibrary::notePictureMade()
{
    if (m_cacheRevisionBumpPending)
        return;
    m_cacheRevisionBumpPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_cacheRevisionBumpPending = false;
            thumbnailsChanged.call();
            const double now = double(clock.now().toMSecsSinceEpoch()) / 1000.0;
            if (now - m_lastThumbnailViewRefresh >= kWholeLibraryRefreshSeconds) {
                m_lastThumbnailViewRefresh = now;
                objectWillChange.call();
            }
        },
        Qt::QueuedConnection);
}

void ImageLibrary::announcePicturesNow()
{
    thumbnailsChanged.call();
    objectWillChange.call();
}

void ImageLibrary::warmNewlyAdded(const IDSet& ids)
{
    if (m_pictures)
        m_pictures->warmNewlyAdded(ids);
}

void ImageLibrary::warmAllThumbnails()
{
    if (m_pictures)
        m_pictures->warmAllThumbnails();
}

void ImageLibrary::stopPicturePasses()
{
    if (m_pictures)
        m_pictures->stopPicturePasses();
}

int ImageLibrary::evictThumbnails(const QString& path, bool keepStandIn)
{
    return m_pictures ? m_pictures->evictThumbnails(path, keepStandIn) : 0;
}

void ImageLibrary::rotateCachedThumbnails(const QUuid& id, const QString& path, int quarterTurnsCW)
{
    if (m_pictures)
        m_pictures->rotateCachedThumbnails(id, path, quarterTurnsCW);
}

void ImageLibrary::sharpenPreviews()
{
    if (m_pictures)
        m_pictures->sharpenPreviews();
}

void ImageLibrary::stopSharpening(const QString& why)
{
    if (m_pictures)
        m_pictures->stopSharpening(why);
}

const ImageAsset* ImageLibrary::item(const QUuid& id) const
{
    const std::optional<qsizetype> at = positionOf(id);
    return at ? &assets->at(*at) : nullptr;
}

const ImageAsset* ImageLibrary::findItem(const QUuid& id) const
{
    return item(id);
}

std::optional<qsizetype> ImageLibrary::positionOf(const QUuid& id) const
{
    const Items& items = assets.get();
    auto found = [&]() -> std::optional<qsizetype> {
        const auto at = m_positions.constFind(id);
        if (at != m_positions.cend() && *at < items.size() && items.at(*at).id() == id)
            return *at;
        return std::nullopt;
    };
    if (const std::optional<qsizetype> at = found())
        return at;
    // Built for this very list: the id is not in it.
    if (m_positionsOf == assets.revision())
        return std::nullopt;
    m_positions.clear();
    m_positions.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        if (!m_positions.contains(items.at(i).id()))
            m_positions.insert(items.at(i).id(), i);
    m_positionsOf = assets.revision();
    return found();
}

QList<qsizetype> ImageLibrary::positionsOf(const IDSet& ids) const
{
    const Items& items = assets.get();
    QList<qsizetype> positions;
    if (ids.size() * 4 < items.size()) {
        for (const QUuid& id : ids)
            if (const std::optional<qsizetype> at = positionOf(id))
                positions.append(*at);
        std::sort(positions.begin(), positions.end());
        return positions;
    }
    QSet<QUuid> seen;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (ids.contains(items.at(i).id()) && !seen.contains(items.at(i).id())) {
            seen.insert(items.at(i).id());
            positions.append(i);
        }
    return positions;
}

int ImageLibrary::pendingChangeCount() const
{
    const auto& pending = pendingEmbedFields.get();
    if (pending.isEmpty())
        return 0;
    int count = 0;
    for (const ImageAsset& asset : assets.get()) {
        const auto it = pending.constFind(asset.id());
        if (it != pending.constEnd())
            count += int(it->size());
    }
    return count;
}

bool ImageLibrary::hasPendingEmbeds() const
{
    const auto& pending = pendingEmbedFields.get();
    if (pending.isEmpty())
        return false;
    for (const ImageAsset& asset : assets.get()) {
        const auto it = pending.constFind(asset.id());
        if (it != pending.constEnd() && !it->isEmpty())
            return true;
    }
    return false;
}

} // namespace vt
