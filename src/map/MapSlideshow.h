#pragma once

#include "platform/Published.h"

#include <QUuid>

#include <functional>
#include <optional>

namespace vt {

// What the map reads of the slideshow of the catalog window it follows. The
// slideshow serves it; the map holds it only while it asks.
class MapSlideshow {
public:
    virtual ~MapSlideshow() = default;

    virtual bool isRunning() const = 0;
    // The show fills its tiles one after another.
    virtual bool isFilling() const = 0;
    // The item in the active tile of the first viewport.
    virtual std::optional<QUuid> currentID() const = 0;
    // `changed` runs when the running state, the tiles, the active tiles or
    // the fill are about to change; the new values are read a turn later.
    virtual Subscription subscribe(std::function<void()> changed) = 0;

    // The item the map shows for a show: its current item while it runs and
    // is not filling, else none (also without a show).
    static std::optional<QUuid> itemToShow(const MapSlideshow* show);
};

} // namespace vt
