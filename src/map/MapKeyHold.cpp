/*
 * Decides which key presses the map window consumes and when the map's updates are held. A
 * repeated arrow press that moved something raises the hold and restarts its timer; the timer, the
 * arrow's release and the loss of key status all end in endHold, which catches up once.
 */
#include "map/MapKeyHold.h"

namespace vt {

MapKeyHold::MapKeyHold(std::shared_ptr<MapClock> clock)
    : m_clock(std::move(clock))
{
}

MapKeyHold::~MapKeyHold() = default;

bool MapKeyHold::keyDown(const Press& press, const std::function<std::optional<QString>()>& forward)
{
    const bool arrow
        = press.key == Key::left || press.key == Key::right || press.key == Key::down || press.key == Key::up;
    if (!arrow && press.key != Key::space)
        return false;
    if (press.textEditing || press.refusingModifiers)
        return false;
    if (!press.hasFollowed)
        return arrow; // "nothing (no catalog window)": swallowed, never a hold
    const std::optional<QString> note = forward ? forward() : std::nullopt;
    if (!note)
        return false;
    if (!arrow)
        return true;
    if (press.repeat && !note->contains(QStringLiteral("no move"))
        && !note->startsWith(QStringLiteral("nothing"))) {
        m_holds = true;
        // Assigning the new handle drops the old one and so cancels its timer: the 400 ms count
        // from the latest such repeat.
        m_timer = m_clock->after(holdMs, [this] { endHold(); });
    }
    return true;
}

void MapKeyHold::arrowKeyUp()
{
    if (m_holds)
        endHold();
}

void MapKeyHold::resignKey()
{
    if (m_holds)
        endHold();
}

void MapKeyHold::endHold()
{
    m_timer.reset();
    if (!m_holds)
        return;
    // Lowered before the callback, so catchUpMap finds holdsMapUpdates() false.
    m_holds = false;
    if (catchUpMap) {
        // Calling a copy lets the callback replace catchUpMap while it runs.
        const std::function<void()> catchUp = catchUpMap;
        catchUp();
    }
}

} // namespace vt
