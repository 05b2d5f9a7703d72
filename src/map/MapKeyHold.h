#pragma once

#include "map/MapClock.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vt {

// The map window's arrow keys and space bar, which act on the followed
// catalog window, and the hold of the map's updates while an arrow key
// repeats: the map stays still while the selection runs through the items and
// catches up once, 0.4 s after the last repeat that moved something, at the
// arrow's release, or when the window stops being key. Main thread.
class MapKeyHold {
public:
    static constexpr int holdMs = 400;

    enum class Key { left, right, down, up, space, other };
    struct Press {
        Key key = Key::other;
        bool repeat = false;
        // Ctrl, Alt or the logo key is held (Shift refuses nothing).
        bool refusingModifiers = false;
        // Text is being edited in the map window.
        bool textEditing = false;
        bool hasFollowed = false;
    };

    explicit MapKeyHold(std::shared_ptr<MapClock> clock);
    ~MapKeyHold();

    // Applies the latest held-back map state; set by the map view.
    std::function<void()> catchUpMap;
    bool holdsMapUpdates() const { return m_holds; }

    // Whether the key press is consumed; `forward` asks the followed catalog
    // window to act and gives its note, none when it did not act.
    bool keyDown(const Press& press, const std::function<std::optional<QString>()>& forward);
    // An arrow key went up.
    void arrowKeyUp();
    void resignKey();
    void endHold();

private:
    std::shared_ptr<MapClock> m_clock;
    bool m_holds = false;
    MapClock::TimerHandle m_timer;
};

} // namespace vt
