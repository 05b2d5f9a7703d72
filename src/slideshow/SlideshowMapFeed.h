#pragma once

#include "map/MapSlideshow.h"

#include <QPointer>

namespace vt {

class SlideshowController;

// Hands the map window what it follows of one catalog window's show. Holds
// the show weakly: once it is gone, no show runs.
class SlideshowMapFeed : public MapSlideshow {
public:
    explicit SlideshowMapFeed(SlideshowController& show);

    bool isRunning() const override;
    bool isFilling() const override;
    std::optional<QUuid> currentID() const override;
    Subscription subscribe(std::function<void()> changed) override;

private:
    QPointer<SlideshowController> m_show;
};

} // namespace vt
