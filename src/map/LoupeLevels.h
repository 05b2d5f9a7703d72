#pragma once

#include "map/LoupeFollow.h"
#include "map/MapClock.h"
#include "map/MapPrefs.h"

#include <QImage>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace vt {

class UserDefaults;

enum class LoupeLevel { outer, inner };

// What a level's picture shows; a request that would show the same again is
// not made.
struct LoupeRenderKey {
    double latitude = 0;
    double longitude = 0;
    double meters = 0;
    MapStyle style = MapStyle::standardLight;
    double width = 0;
    double height = 0;
    QList<MapPoint> dots;
    bool operator==(const LoupeRenderKey&) const = default;
};

struct LoupeSnapshotRequest {
    Coordinate center;
    double meters = 0;
    MapStyle style = MapStyle::standardLight;
    int generation = 0;
    LoupeLevel level = LoupeLevel::outer;
};

// The loupe's two levels: their span indices and how they follow the main
// map's zoom, and the pipeline that makes their pictures. Each level has one
// waiting request (a newer one replaces it); one picture is made at a time,
// the outer level first; a result is shown only while its level's generation
// is current. A picture that does not arrive within the time limit frees the
// pipeline, and its late result is dropped. The map's owner draws the
// pictures (`Host::render`, off the main thread) and shows them. Main thread;
// follow-on starts are posted on the map's clock, never run re-entrantly.
class LoupeLevels {
public:
    static constexpr int snapshotTimeLimitMs = 10000;
    static constexpr double outerReferenceSide = 170;
    static constexpr double innerReferenceSide = 76;

    // One picture to make.
    struct Job {
        LoupeSnapshotRequest request;
        MapRegion region;
        MapSize size;
        QList<MapPoint> dots; // in the picture's points, y downwards
        LoupeRenderKey key;
    };
    using Rendered = std::function<void(std::optional<QImage>)>;

    struct Host {
        std::function<bool()> hasLoupe;
        std::function<MapSize(LoupeLevel)> pictureSize;
        std::function<bool(LoupeLevel)> hasImage;
        std::function<void(LoupeLevel, const QImage&)> showPicture;
        // Makes the picture; `done` is called on the main thread, at most once.
        std::function<void(const Job&, Rendered done)> render;
        std::function<bool()> liveResize;
        // The metres that 170 points of the main map cover; none without a map.
        std::function<std::optional<double>()> metersAcross170;
        std::function<std::optional<Coordinate>()> mainCentre;
        std::function<void(bool hidden)> setInnerHidden;
        std::function<bool()> innerHidden;
        std::function<void(int outer, int inner, int floor)> syncPanel;
    };

    LoupeLevels(UserDefaults& defaults, std::shared_ptr<MapClock> clock, Host host);
    ~LoupeLevels();
    LoupeLevels(const LoupeLevels&) = delete;
    LoupeLevels& operator=(const LoupeLevels&) = delete;

    // The loupe was made: the indices from the stored spans.
    void loupeShown();
    // The loupe went: later results are dropped, nothing waits.
    void loupeRemoved();

    void requestLoupeSnapshot(Coordinate center, LoupeLevel level);
    void requestBothLoupeSnapshots(Coordinate center);
    void startPendingLoupeSnapshotIfIdle();
    int loupeFloorIndex() const;
    void applyZoom(int outer, int inner);
    void mainMapZoomSettled(bool zoomEstablished);
    // Points the loupe at the main map's centre.
    void loupeFollowMainMap();
    void applyLoupeStyle(MapStyle mainStyle);
    void applyLoupeLevels();
    // Forgets what both levels show, so that the next pictures are made.
    void forgetShown();
    void syncPanel();

    // The style a request of the level draws in.
    MapStyle styleFor(LoupeLevel level) const;
    // "VT.map.loupeLevels" is 1.
    bool oneLevel() const;

    int loupeSpanIndex = 0;
    int loupeInnerSpanIndex = 0;
    LoupeFollow::State loupeFollow;
    std::optional<MapStyle> lastLoupeStyle;
    bool loupeSnapshotInFlight = false;
    bool loupeSnapshotsSuspended = false;
    bool drawingPaused = false;
    std::optional<LoupeSnapshotRequest> pendingOuterRequest;
    std::optional<LoupeSnapshotRequest> pendingInnerRequest;
    int loupeOuterGeneration = 0;
    int loupeInnerGeneration = 0;
    std::optional<LoupeRenderKey> outerShows;
    std::optional<LoupeRenderKey> innerShows;

private:
    void file(Coordinate center, LoupeLevel level);
    void postStart();
    void deliver(int token, const Job& job, std::optional<QImage> image);
    void timedOut(int token, LoupeLevel level);
    void storeSpans();

    UserDefaults& m_defaults;
    std::shared_ptr<MapClock> m_clock;
    Host m_host;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    int m_token = 0;
    MapClock::TimerHandle m_kick;
    MapClock::TimerHandle m_limit;
};

} // namespace vt
