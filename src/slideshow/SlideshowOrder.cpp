#include "slideshow/SlideshowOrder.h"

#include "library/ImageLibrary.h"
#include "platform/UserDefaults.h"
#include "slideshow/SlideshowContentPrefs.h"
#include "slideshow/SlideshowVideoRules.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace vt::SlideshowOrder {

RandomBelow systemRandom()
{
    return [](int bound) { return int(QRandomGenerator::system()->bounded(quint32(std::max(bound, 1)))); };
}

namespace {
bool canShow(const ImageLibrary& library, const ImageAsset& item, bool documentsOn)
{
    switch (item.mediaKind().value) {
    case MediaKind::image:
        return true;
    case MediaKind::video: {
        const ExtendedMetadata* ext = item.extendedMetadata();
        return !ext || !ext->videoPlayable() || *ext->videoPlayable();
    }
    case MediaKind::document:
    case MediaKind::model3D:
        return documentsOn && library.thumbnailStore.hasCached(item.id());
    case MediaKind::audio:
        return false;
    }
    return false;
}
} // namespace

QList<QUuid> displayable(const ImageLibrary* library, const UserDefaults& defaults)
{
    QList<QUuid> ids;
    if (!library)
        return ids;
    const bool documentsOn = SlideshowContentPrefs::showDocumentsAndModels(defaults);
    for (const ImageAsset& item : library->cachedDisplayedAssets())
        if (canShow(*library, item, documentsOn))
            ids.append(item.id());
    return ids;
}

bool shownListHasAudio(const ImageLibrary* library)
{
    if (!library)
        return false;
    const auto& shown = library->cachedDisplayedAssets();
    return std::any_of(shown.begin(), shown.end(),
        [](const ImageAsset& item) { return item.mediaKind() == MediaKind::audio; });
}

void shuffle(QList<QUuid>& ids, const RandomBelow& random)
{
    for (qsizetype i = ids.size() - 1; i > 0; --i) {
        const int j = random(int(i + 1));
        ids.swapItemsAt(i, std::clamp<qsizetype>(j, 0, i));
    }
}

void stepCursor(
    Walk& walk, int delta, const QSet<QUuid>& others, const std::function<QList<QUuid>()>& freshOrder)
{
    const int step = delta < 0 ? -1 : 1;
    int tries = std::max(int(walk.order.size()), 1);
    int c = walk.cursor + step;
    for (;;) {
        walk.cursor = c;
        if (c >= walk.order.size()) {
            if (freshOrder)
                walk.order = freshOrder();
            walk.cursor = c = 0;
        } else if (c < 0) {
            walk.cursor = c = int(walk.order.size()) - 1;
        }
        if (--tries <= 0)
            return;
        // An order left empty by the reshuffle has nothing to test.
        if (c < 0 || c >= walk.order.size())
            return;
        if (!others.contains(walk.order.at(c)))
            return;
        c = walk.cursor + step;
    }
}

double fillInterval(int tileCount)
{
    return std::min(5.0 / std::max(tileCount, 1), 0.5);
}

double cadencePeriod(double durationSeconds)
{
    return std::isnan(durationSeconds) ? 0.08 : std::max(durationSeconds, 0.08);
}

int perViewport(int tileCount, int viewportCount)
{
    return std::max(tileCount / std::max(viewportCount, 1), 1);
}

int viewportOf(int tile, int tileCount, int viewportCount)
{
    return std::min(tile / perViewport(tileCount, viewportCount), std::max(viewportCount - 1, 0));
}

int movedMarker(int marker, int delta, int viewport, int per)
{
    const int base = viewport * per;
    const int local = marker - base;
    return base + (((local + delta) % per) + per) % per;
}

std::optional<int> roundRobinTile(const QList<SlideshowTileSlot>& tiles, int nextFlip)
{
    const int n = int(tiles.size());
    for (int i = 0; i < n; ++i) {
        const int f = (((nextFlip + i) % n) + n) % n;
        if (tiles.at(f).videoState != SlideshowTileSlot::VideoState::playing)
            return f;
    }
    return std::nullopt;
}

QList<int> twinkleCandidates(const QList<SlideshowTileSlot>& tiles, std::optional<int> lastTwinkled)
{
    QList<int> candidates;
    for (int i = 0; i < tiles.size(); ++i)
        if (tiles.at(i).videoState != SlideshowTileSlot::VideoState::playing)
            candidates.append(i);
    if (candidates.size() > 1 && lastTwinkled)
        candidates.removeAll(*lastTwinkled);
    return candidates;
}

int videoCap(std::int64_t setting, WorkTier::Tier tier)
{
    const auto stored = int(std::clamp<std::int64_t>(setting, 1, SlideshowVideoRules::kMostVideos));
    return SlideshowVideoRules::effectiveMaxVideos(stored, tier);
}

QList<int> videosOverCap(const QList<SlideshowTileSlot>& tiles, const QList<double>& progress, int cap)
{
    QList<int> playing;
    for (int i = 0; i < tiles.size(); ++i)
        if (tiles.at(i).videoState == SlideshowTileSlot::VideoState::playing)
            playing.append(i);
    return SlideshowVideoRules::tilesToStop(playing, progress, cap);
}

} // namespace vt::SlideshowOrder
