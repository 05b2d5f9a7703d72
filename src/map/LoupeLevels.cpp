/*
 * Decides which loupe pictures are needed and has them made one after another. Changes of zoom,
 * centre, style or level count file a request in the level's slot;
 * `startPendingLoupeSnapshotIfIdle` takes it out, computes region and dots and passes a job to the
 * host, and `deliver` or `timedOut` ends it and posts the next start. Two counters guard the
 * results: the token tells whether a render is still the awaited one, the generation whether its
 * level has been asked for something newer. The span indices are stored as metres in the user
 * defaults.
 */
#include "map/LoupeLevels.h"

#include "map/LoupeZoom.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

const QString kSpan = QStringLiteral("VT.map.loupeSpanMeters");
const QString kInnerSpan = QStringLiteral("VT.map.loupeInnerSpanMeters");
const QString kLevels = QStringLiteral("VT.map.loupeLevels");

} // namespace

// `metersAcross170`, `mainCentre` and `syncPanel` may be left empty, as they are tested before
// use; the other host functions are called untested and must be set.
LoupeLevels::LoupeLevels(UserDefaults& defaults, std::shared_ptr<MapClock> clock, Host host)
    : m_defaults(defaults)
    , m_clock(std::move(clock))
    , m_host(std::move(host))
{
}

// Pending callbacks hold weak references to `m_alive`, which expire with this object's members, so
// a late one returns without touching them.
LoupeLevels::~LoupeLevels()
{
    *m_alive = false;
}

bool LoupeLevels::oneLevel() const
{
    return m_defaults.integer(kLevels) == 1;
}

void LoupeLevels::loupeShown()
{
    const double stored = m_defaults.doubleValue(kSpan);
    // The outer level stops one short of the last index to leave room for the inner one.
    loupeSpanIndex
        = std::min(LoupeZoom::nearestIndex(stored > 0 ? stored : 900000.0), LoupeZoom::lastIndex - 1);
    const double innerStored = m_defaults.doubleValue(kInnerSpan);
    // Without a stored span the inner starts two steps above the outer. With the outer at
    // `lastIndex - 1`, that is one too far and the next line brings it back to `lastIndex`.
    const int inner = innerStored > 0 ? LoupeZoom::nearestIndex(innerStored) : loupeSpanIndex + 2;
    loupeInnerSpanIndex = std::min(std::max(inner, loupeSpanIndex + 1), LoupeZoom::lastIndex);
}

void LoupeLevels::loupeRemoved()
{
    // Outdates a render still under way. Its token stays valid, so its result still frees the
    // pipeline but is not shown.
    ++loupeOuterGeneration;
    ++loupeInnerGeneration;
    pendingOuterRequest.reset();
    pendingInnerRequest.reset();
    loupeFollow = {};
    lastLoupeStyle.reset();
}

MapStyle LoupeLevels::styleFor(LoupeLevel level) const
{
    // A level's own style wins, then the last one given to `applyLoupeStyle`, then the stored map
    // style.
    const std::optional<MapStyle> own = level == LoupeLevel::outer ? MapPrefs::loupeOuterStyle(m_defaults)
                                                                   : MapPrefs::loupeInnerStyle(m_defaults);
    if (own)
        return *own;
    if (lastLoupeStyle)
        return *lastLoupeStyle;
    return MapPrefs::mapStyle(m_defaults);
}

// Filing raises the level's generation at once, so an older picture of that level still being made
// will not be shown. The style and metres are fixed here; later changes to them need a new
// request.
void LoupeLevels::file(Coordinate center, LoupeLevel level)
{
    LoupeSnapshotRequest r;
    r.center = center;
    r.level = level;
    r.style = styleFor(level);
    if (level == LoupeLevel::inner) {
        r.generation = ++loupeInnerGeneration;
        // Keeps the inner picture at least one step above the outer one, as far as the last index
        // allows, whatever the stored index says.
        r.meters = LoupeZoom::step(
            std::min(std::max(loupeSpanIndex + 1, loupeInnerSpanIndex), LoupeZoom::lastIndex));
        pendingInnerRequest = r;
    } else {
        r.generation = ++loupeOuterGeneration;
        r.meters = LoupeZoom::step(loupeSpanIndex);
        pendingOuterRequest = r;
    }
}

void LoupeLevels::requestLoupeSnapshot(Coordinate center, LoupeLevel level)
{
    if (!m_host.hasLoupe())
        return;
    // With one level the inset is hidden, so no picture is made for it; `applyLoupeLevels` asks
    // for one when it returns.
    if (level == LoupeLevel::inner && oneLevel())
        return;
    file(center, level);
    startPendingLoupeSnapshotIfIdle();
}

void LoupeLevels::requestBothLoupeSnapshots(Coordinate center)
{
    if (m_host.hasLoupe()) {
        file(center, LoupeLevel::outer);
        startPendingLoupeSnapshotIfIdle();
    }
    requestLoupeSnapshot(center, LoupeLevel::inner);
}

void LoupeLevels::postStart()
{
    std::weak_ptr<bool> alive = m_alive;
    // Going through the clock lets the current callback finish before the next render starts.
    m_kick = m_clock->after(0, [this, alive] {
        if (alive.expired())
            return;
        startPendingLoupeSnapshotIfIdle();
    });
}

void LoupeLevels::startPendingLoupeSnapshotIfIdle()
{
    // Blocked requests stay in their slots. Clearing `loupeSnapshotsSuspended` or `drawingPaused`,
    // or ending a live resize, starts nothing by itself, so this must be called again afterwards.
    if (loupeSnapshotInFlight || loupeSnapshotsSuspended || !m_host.hasLoupe()
        || (!pendingOuterRequest && !pendingInnerRequest) || drawingPaused || m_host.liveResize())
        return;
    std::optional<LoupeSnapshotRequest>& slot
        = pendingOuterRequest ? pendingOuterRequest : pendingInnerRequest;
    // Copied and cleared first, so the slot is free for a newer request while this one is drawn.
    const LoupeSnapshotRequest request = *slot;
    slot.reset();
    const bool outer = request.level == LoupeLevel::outer;
    Job job;
    job.request = request;
    // Asked for now and not when filing, so a request that waited through a resize gets the
    // current size.
    job.size = m_host.pictureSize(request.level);
    const LoupeFollow::Region region = LoupeFollow::region(
        request.center, request.meters, outer ? outerReferenceSide : innerReferenceSide, job.size);
    if (region.ok) {
        job.region = region.region;
        job.dots = LoupeFollow::dotPoints(loupeFollow.selected, region.region, job.size);
    }
    // The generation is left out, so a repeated request for the same content gives an equal key.
    job.key = { request.center.latitude, request.center.longitude, request.meters, request.style,
        job.size.width, job.size.height, job.dots };
    const std::optional<LoupeRenderKey>& shows = outer ? outerShows : innerShows;
    // The key alone is not enough: it survives `loupeRemoved`, after which the image may be gone.
    // The call below tries the other slot and ends once both are empty.
    if (m_host.hasImage(request.level) && shows && *shows == job.key) {
        startPendingLoupeSnapshotIfIdle();
        return;
    }
    loupeSnapshotInFlight = true;
    // A region that cannot be drawn is logged and dropped, not retried; the other level still gets
    // its turn.
    if (!region.ok) {
        Log::diagnostic(LoupeFollow::skipLine(region, outer, job.size));
        loupeSnapshotInFlight = false;
        postStart();
        return;
    }
    const int token = ++m_token;
    std::weak_ptr<bool> alive = m_alive;
    // Armed before rendering begins, so a render that finishes at once still finds the limit to
    // reset.
    m_limit = m_clock->after(snapshotTimeLimitMs, [this, alive, token, level = request.level] {
        if (!alive.expired())
            timedOut(token, level);
    });
    m_host.render(job, [this, alive, token, job](std::optional<QImage> image) {
        if (!alive.expired())
            deliver(token, job, std::move(image));
    });
}

void LoupeLevels::timedOut(int token, LoupeLevel level)
{
    // After a delivery the flag is clear; if another render has started since, the token differs.
    // Either way this limit is out of date.
    if (!loupeSnapshotInFlight || token != m_token)
        return;
    Log::diagnostic(QStringLiteral("VT-LOUPE-REGION timeout level=%1 after %2 ms")
                        .arg(level == LoupeLevel::outer ? QStringLiteral("outer") : QStringLiteral("inner"))
                        .arg(snapshotTimeLimitMs));
    // The late picture, should it still come, finds a newer token and is dropped.
    ++m_token;
    loupeSnapshotInFlight = false;
    postStart();
}

void LoupeLevels::deliver(int token, const Job& job, std::optional<QImage> image)
{
    // Comes before anything is changed, or a late picture would reset the limit of the render now
    // running and mark the pipeline idle.
    if (token != m_token)
        return;
    m_limit.reset();
    loupeSnapshotInFlight = false;
    const bool outer = job.request.level == LoupeLevel::outer;
    const int generation = outer ? loupeOuterGeneration : loupeInnerGeneration;
    // If generation 4 is being drawn when 5 is filed, the picture of 4 is discarded and 5 starts
    // from its slot. The key is recorded just for a picture that was shown, so a failed one can be
    // requested again.
    if (generation == job.request.generation && image && !image->isNull() && m_host.hasLoupe()) {
        m_host.showPicture(job.request.level, *image);
        (outer ? outerShows : innerShows) = job.key;
    }
    postStart();
}

int LoupeLevels::loupeFloorIndex() const
{
    const std::optional<double> f = m_host.metersAcross170 ? m_host.metersAcross170() : std::nullopt;
    // Without a map there is no lower limit.
    if (!f)
        return 0;
    return LoupeZoom::floorIndex(*f);
}

void LoupeLevels::storeSpans()
{
    m_defaults.set(kSpan, LoupeZoom::step(loupeSpanIndex));
    m_defaults.set(kInnerSpan, LoupeZoom::step(loupeInnerSpanIndex));
}

void LoupeLevels::syncPanel()
{
    if (m_host.syncPanel)
        m_host.syncPanel(loupeSpanIndex, loupeInnerSpanIndex, loupeFloorIndex());
}

// Takes the indices as given, so the caller must pass an inner above the outer. Both are saved and
// sent to the panel even when unchanged, but just a level that moved gets a new picture.
void LoupeLevels::applyZoom(int outer, int inner)
{
    const int oldOuter = loupeSpanIndex;
    const int oldInner = loupeInnerSpanIndex;
    loupeSpanIndex = outer;
    loupeInnerSpanIndex = inner;
    storeSpans();
    syncPanel();
    if ((outer == oldOuter && inner == oldInner) || !loupeFollow.centre)
        return;
    const Coordinate centre = *loupeFollow.centre;
    if (outer != oldOuter)
        requestLoupeSnapshot(centre, LoupeLevel::outer);
    if (inner != oldInner)
        requestLoupeSnapshot(centre, LoupeLevel::inner);
}

void LoupeLevels::loupeFollowMainMap()
{
    if (!m_host.hasLoupe())
        return;
    const std::optional<Coordinate> centre = m_host.mainCentre ? m_host.mainCentre() : std::nullopt;
    // An unchanged centre asks for nothing, so repeated calls are cheap.
    if (!centre || (loupeFollow.centre && *loupeFollow.centre == *centre))
        return;
    loupeFollow.centre = *centre;
    requestBothLoupeSnapshots(*centre);
}

void LoupeLevels::mainMapZoomSettled(bool zoomEstablished)
{
    if (!m_host.hasLoupe())
        return;
    loupeFollowMainMap();
    if (zoomEstablished) {
        const int floor = loupeFloorIndex();
        // The floor can raise the levels but never lowers them: floor 5 with levels 3 and 4 gives
        // 5 and 6.
        const int outer = std::max(loupeSpanIndex, std::min(floor, LoupeZoom::lastIndex));
        const int inner = std::max(loupeInnerSpanIndex, std::min(outer + 1, LoupeZoom::lastIndex));
        if (outer != loupeSpanIndex || inner != loupeInnerSpanIndex) {
            loupeSpanIndex = outer;
            loupeInnerSpanIndex = inner;
            storeSpans();
            // A waiting outer request holds the newest centre asked for; filing again replaces it
            // with one at the new spans.
            const std::optional<Coordinate> at = pendingOuterRequest
                ? std::optional<Coordinate>(pendingOuterRequest->center)
                : loupeFollow.centre;
            if (at)
                requestBothLoupeSnapshots(*at);
        }
    }
    syncPanel();
    // Also picks up a request that was left waiting, for instance by a live resize.
    startPendingLoupeSnapshotIfIdle();
}

void LoupeLevels::applyLoupeStyle(MapStyle mainStyle)
{
    if (!m_host.hasLoupe() || (lastLoupeStyle && *lastLoupeStyle == mainStyle))
        return;
    // Remembered even without a centre, so the first requests already use it.
    lastLoupeStyle = mainStyle;
    if (!loupeFollow.centre)
        return;
    const Coordinate centre = *loupeFollow.centre;
    // A level with its own style looks the same after the change and needs no new picture.
    if (!MapPrefs::loupeOuterStyle(m_defaults))
        requestLoupeSnapshot(centre, LoupeLevel::outer);
    if (!MapPrefs::loupeInnerStyle(m_defaults))
        requestLoupeSnapshot(centre, LoupeLevel::inner);
}

void LoupeLevels::applyLoupeLevels()
{
    if (!m_host.hasLoupe())
        return;
    const bool one = oneLevel();
    // Read before the change, since just an inset that comes back from hidden needs a fresh
    // picture.
    const bool wasHidden = m_host.innerHidden();
    m_host.setInnerHidden(one);
    if (wasHidden && !one && loupeFollow.centre)
        requestLoupeSnapshot(*loupeFollow.centre, LoupeLevel::inner);
}

// Requests nothing itself; it removes the keys that would let the next start skip an unchanged
// picture.
void LoupeLevels::forgetShown()
{
    outerShows.reset();
    innerShows.reset();
}

} // namespace vt
