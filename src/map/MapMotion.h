#pragma once

#include "map/MapCamera.h"
#include "map/MapClock.h"

#include <functional>
#include <memory>

namespace vt {

// The moving camera of a map view: sets of the centre, the visible rectangle,
// a region or the camera's distance, each at once or animated on the map's
// clock, and the user's pans and zooms. Every change that ends (an animation
// that ran to its end, a set without animation, a gesture) is reported once,
// on a later turn of the clock, as the end of a region change; a set made
// while a report is pending replaces it. Main thread.
class MapMotion {
public:
    static constexpr int moveMs = 500; // centre, rectangle and region changes
    static constexpr int cameraMs = 1000; // changes of the camera's distance
    static constexpr int frameMs = 16;

    explicit MapMotion(std::shared_ptr<MapClock> clock);
    ~MapMotion();
    MapMotion(const MapMotion&) = delete;
    MapMotion& operator=(const MapMotion&) = delete;

    const MapCamera& camera() const { return m_camera; }
    MapClock& clock() const { return *m_clock; }
    const std::shared_ptr<MapClock>& clockHandle() const { return m_clock; }

    // Told after every change of what the map shows (to redraw).
    std::function<void()> changed;
    // Told when an animation or a gesture starts moving the map.
    std::function<void()> regionWillChange;
    // Told once a region change has ended; whether it was animated.
    std::function<void(bool animated)> regionDidChange;

    void setViewSize(MapSize size);
    void setTarget(const MapCamera::Target& target, bool animated, int durationMs = moveMs);
    void setCenter(Coordinate center, bool animated);
    void setVisibleRect(const MapRect& rect, const EdgeInsets& insets, bool animated);
    // Looks at `center` from `altitude` metres straight down.
    void setCamera(Coordinate center, double altitude, bool animated);

    bool isAnimating() const { return m_animating; }
    // Where an animation under way is going, else the camera itself.
    MapCamera::Target destination() const;

    // The user's gestures: both stop an animation; the change is reported
    // when the gesture ends.
    void panBy(double viewDX, double viewDY);
    void zoomAt(double factor, double viewX, double viewY);
    void endGesture();

    // Advances an animation to the clock's time.
    void tick();

private:
    void stopAnimation();
    void startGesture();
    void report(bool animated);
    void scheduleFrame();

    std::shared_ptr<MapClock> m_clock;
    MapCamera m_camera;
    bool m_animating = false;
    MapCamera::Target m_from;
    MapCamera::Target m_to;
    qint64 m_startMs = 0;
    int m_durationMs = 0;
    MapClock::TimerHandle m_frame;
    MapClock::TimerHandle m_report;
    bool m_gesture = false;
};

} // namespace vt
