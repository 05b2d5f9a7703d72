#include "previews/PictureTries.h"

#include "library/ImageLibrary.h"

#include <QTimer>

#include <algorithm>

namespace vt {

namespace {

constexpr int kGiveUpTries = 3;
constexpr double kRetryAfterSeconds = 3.75;
constexpr double kTileWaitSeconds = 4.0;
constexpr double kShortestTileWait = 0.3;

QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

bool givesUpAtOnce(MediaKind kind)
{
    return kind == MediaKind::audio || kind == MediaKind::model3D;
}

bool knownUnplayableVideo(const ImageAsset& asset)
{
    if (asset.mediaKind() != MediaKind::video)
        return false;
    const ExtendedMetadata* ext = asset.extendedMetadata();
    return ext && ext->videoPlayable() && !*ext->videoPlayable();
}

} // namespace

PictureTries::PictureTries(ImageLibrary& library)
    : m_library(library)
    , m_stamps(library, [this](const StampLookups::Found& found) { stampsArrived(found); })
{
}

PictureTries::ThumbnailTryState PictureTries::thumbnailTryState(const ImageAsset& asset)
{
    seedKnownFailure(asset);
    const auto& failures = m_library.thumbnailFailures;
    const auto it = failures.constFind(asset.id());
    if (it == failures.constEnd())
        return { ThumbnailTry::tryNow, 0 };
    if (it->tries > 2)
        return { ThumbnailTry::givenUp, 0 };
    const double since = double(it->last.msecsTo(m_library.clock.now())) / 1000.0;
    return { ThumbnailTry::waitSeconds, std::max(kShortestTileWait, kTileWaitSeconds - since) };
}

bool PictureTries::thumbnailTryAllowed(const ImageAsset& asset)
{
    if (m_library.stoppedIDs.contains(asset.id()))
        return false;
    if (seedKnownFailure(asset))
        return false;
    auto& failures = m_library.thumbnailFailures;
    const auto it = failures.find(asset.id());
    if (it == failures.end())
        return true;
    const std::optional<std::optional<FileStamp>> now = m_stamps.stampNow(asset);
    if (now && *now && it->stamp && StampLookups::stampsDiffer(*it->stamp, **now)) {
        // The file changed since it failed: try it afresh.
        failures.erase(it);
        if (m_library.cantShowIDs->contains(asset.id())) {
            ImageLibrary::IDSet cantShow = m_library.cantShowIDs.get();
            cantShow.remove(asset.id());
            m_library.cantShowIDs.set(std::move(cantShow));
        }
        const QUuid id = asset.id();
        const bool unplayable = knownUnplayableVideo(asset);
        if (asset.noPicture())
            setSavedNoPicture(id, std::nullopt);
        return !unplayable;
    }
    if (it->tries >= kGiveUpTries)
        return false;
    if (double(it->last.msecsTo(m_library.clock.now())) / 1000.0 < kRetryAfterSeconds)
        return false;
    if (!it->stamp && now)
        it->stamp = *now;
    return true;
}

void PictureTries::noteThumbnailFailure(const ImageAsset& item, const std::optional<FileStamp>& stamp)
{
    const ImageAsset asset = item; // the item may live in the list that changes below
    auto& failures = m_library.thumbnailFailures;
    ThumbnailFailure record;
    if (const auto it = failures.constFind(asset.id()); it != failures.constEnd()) {
        record = *it;
    } else {
        record = ThumbnailFailure { 0, distantPast(), std::nullopt };
        if (const auto known = m_stamps.stampNow(asset))
            record.stamp = *known;
    }
    if (!record.stamp)
        record.stamp = stamp;
    record.tries += 1;
    record.last = m_library.clock.now();
    const bool atOnce = givesUpAtOnce(asset.mediaKind());
    if (atOnce)
        record.tries = kGiveUpTries;
    failures.insert(asset.id(), record);
    if (record.tries < kGiveUpTries)
        return;
    if (!atOnce)
        noteCantShow(asset.id());
    std::optional<FileStamp> mark = record.stamp;
    if (!mark) {
        if (const auto known = m_stamps.stampNow(asset))
            mark = *known;
    }
    // Without a stamp yet, the lookup saves the mark when the stamp arrives.
    if (mark)
        setSavedNoPicture(asset.id(), mark);
}

void PictureTries::noteThumbnailMade(const QUuid& id)
{
    if (m_library.thumbnailFailures.remove(id) > 0 && m_library.cantShowIDs->contains(id)) {
        ImageLibrary::IDSet cantShow = m_library.cantShowIDs.get();
        cantShow.remove(id);
        m_library.cantShowIDs.set(std::move(cantShow));
    }
    const ImageAsset* item = m_library.item(id);
    if (item && item->noPicture())
        setSavedNoPicture(id, std::nullopt);
}

void PictureTries::noteFilesBack(const QSet<QUuid>& ids)
{
    auto& failures = m_library.thumbnailFailures;
    ImageLibrary::IDSet forgotten;
    for (auto it = failures.begin(); it != failures.end();) {
        if (!it->stamp && ids.contains(it.key())) {
            forgotten.insert(it.key());
            it = failures.erase(it);
        } else {
            ++it;
        }
    }
    if (forgotten.isEmpty() || !m_library.cantShowIDs->intersects(forgotten))
        return;
    m_library.cantShowIDs.set(m_library.cantShowIDs.get() - forgotten);
}

// The file's stamp is not looked up again here: a saved mark is trusted until
// the item's picture is made by other means or its tries are reset.
bool PictureTries::seedKnownFailure(const ImageAsset& asset)
{
    if (m_library.thumbnailFailures.contains(asset.id()))
        return false;
    std::optional<FileStamp> stamp;
    if (!knownUnplayableVideo(asset)) {
        if (!asset.noPicture())
            return false;
        const std::optional<std::optional<FileStamp>> now = m_stamps.stampNow(asset);
        // Until the file's stamp is known the saved mark is trusted.
        if (now && (!*now || StampLookups::stampsDiffer(*asset.noPicture(), **now))) {
            setSavedNoPicture(asset.id(), std::nullopt);
            return false;
        }
        stamp = asset.noPicture();
    }
    m_library.thumbnailFailures.insert(asset.id(), ThumbnailFailure { kGiveUpTries, distantPast(), stamp });
    if (!givesUpAtOnce(asset.mediaKind()))
        noteCantShow(asset.id());
    return true;
}

// A failure recorded before its file's stamp was known takes the stamp, and
// one that gave up saves it as the item's mark.
void PictureTries::stampsArrived(const StampLookups::Found& found)
{
    auto& failures = m_library.thumbnailFailures;
    for (auto it = found.constBegin(); it != found.constEnd(); ++it) {
        const auto record = failures.find(it.key());
        if (record == failures.end() || record->stamp || !it.value())
            continue;
        record->stamp = it.value();
        const int tries = record->tries;
        if (tries > 2)
            setSavedNoPicture(it.key(), it.value());
    }
}

void PictureTries::noteCantShow(const QUuid& id)
{
    if (m_library.cantShowIDs->contains(id))
        return;
    // Annotations of a file that cannot be read are not written into it later.
    if (m_library.pendingEmbedFields->contains(id)) {
        auto pending = m_library.pendingEmbedFields.get();
        pending.remove(id);
        m_library.pendingEmbedFields.set(std::move(pending));
    }
    // On a later turn: a failure is noted while a tile is being drawn, and
    // the set redraws the tiles. A picture made meanwhile forgot the failure.
    ImageLibrary* library = &m_library;
    QTimer::singleShot(0, library, [library, id] {
        const auto failure = library->thumbnailFailures.constFind(id);
        if (failure == library->thumbnailFailures.constEnd() || failure->tries < kGiveUpTries
            || library->cantShowIDs->contains(id))
            return;
        ImageLibrary::IDSet cantShow = library->cantShowIDs.get();
        cantShow.insert(id);
        library->cantShowIDs.set(std::move(cantShow));
    });
}

void PictureTries::setSavedNoPicture(const QUuid& id, const std::optional<FileStamp>& stamp)
{
    // Copies: the arguments may live in the list being replaced.
    const QUuid target = id;
    const std::optional<FileStamp> value = stamp;
    ImageLibrary::Items items = m_library.assets.get();
    for (ImageAsset& asset : items) {
        if (asset.id() != target)
            continue;
        if (asset.noPicture() == value)
            return;
        asset.setNoPicture(value);
        m_library.assets.set(std::move(items));
        return;
    }
}

} // namespace vt
