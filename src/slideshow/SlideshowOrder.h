#pragma once

#include "platform/WorkTier.h"
#include "slideshow/SlideshowTileSlot.h"

#include <QList>
#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>

namespace vt {

class ImageLibrary;
class UserDefaults;

// The arithmetic of a show's order and cadence, without timers or players:
// which items can be shown, the shuffle, the cursor walk that avoids items on
// other tiles, the fill and cadence periods, the tiles of each viewport and
// the choice of the tile that changes next.
namespace SlideshowOrder {

// A number from 0 to bound - 1 (bound > 0).
using RandomBelow = std::function<int(int bound)>;
RandomBelow systemRandom();

// The identifiers of the shown list that a show can display, in order:
// pictures; videos unless their details say they cannot play; documents and
// 3D models that have a thumbnail while "VT.slideshow.showDocumentsAndModels"
// is not stored as false. Never audio. Empty without a library.
QList<QUuid> displayable(const ImageLibrary* library, const UserDefaults& defaults);
// Whether the shown list holds at least one audio item.
bool shownListHasAudio(const ImageLibrary* library);

// A uniform Fisher-Yates shuffle.
void shuffle(QList<QUuid>& ids, const RandomBelow& random);

struct Walk {
    QList<QUuid> order;
    int cursor = 0;
};
// Moves the cursor one place in the direction of delta's sign (0 counts as
// forward), skipping items in `others`. Past the end it starts again at 0,
// first replacing the order with `freshOrder()` when given (random order);
// before the start it wraps to the last item. At most order.count - 1
// candidates are tested; then the last one is taken even if shown elsewhere.
void stepCursor(
    Walk& walk, int delta, const QSet<QUuid>& others, const std::function<QList<QUuid>()>& freshOrder = {});

// Seconds between fill steps: at most 0.5, the whole fill about 5 s.
double fillInterval(int tileCount);
// Seconds between tile changes: the duration with a floor of 0.08.
double cadencePeriod(double durationSeconds);

// Tiles per viewport, and the viewport owning a tile.
int perViewport(int tileCount, int viewportCount);
int viewportOf(int tile, int tileCount, int viewportCount);
// The active marker moved by delta, wrapping inside viewport v.
int movedMarker(int marker, int delta, int viewport, int perViewport);

// The tile the in-turn cadence changes: the first from nextFlip on whose video
// is not playing; none when every tile plays.
std::optional<int> roundRobinTile(const QList<SlideshowTileSlot>& tiles, int nextFlip);
// The tiles a twinkle tick may change: those not playing a video, without the
// one changed last while any other remains.
QList<int> twinkleCandidates(const QList<SlideshowTileSlot>& tiles, std::optional<int> lastTwinkled);

// How many tile videos may play at once: the "VT.slideshow.maxVideos"
// setting, at least 1, lowered to 4 while the machine runs reduced and to 1
// while minimal, and never above 25.
int videoCap(std::int64_t setting, WorkTier::Tier tier);
// The playing tiles to stop so that at most `cap` play: those that have
// played the least (stable by tile order; a tile without progress counts 0).
QList<int> videosOverCap(const QList<SlideshowTileSlot>& tiles, const QList<double>& progress, int cap);

} // namespace SlideshowOrder
} // namespace vt
