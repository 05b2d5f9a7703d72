#include "slideshow/SlideshowMapFeed.h"

#include "slideshow/SlideshowController.h"

#include <array>
#include <memory>

namespace vt {

SlideshowMapFeed::SlideshowMapFeed(SlideshowController& show)
    : m_show(&show)
{
}

bool SlideshowMapFeed::isRunning() const
{
    return m_show && m_show->isRunning.get();
}

bool SlideshowMapFeed::isFilling() const
{
    return m_show && m_show->isFilling.get();
}

std::optional<QUuid> SlideshowMapFeed::currentID() const
{
    return m_show ? m_show->currentID() : std::nullopt;
}

Subscription SlideshowMapFeed::subscribe(std::function<void()> changed)
{
    if (!m_show)
        return {};
    SlideshowController& show = *m_show;
    // Each of the four ends by itself when the show goes first.
    auto all = std::make_shared<std::array<Subscription, 4>>();
    (*all)[0] = show.isRunning.subscribe(
        [changed](const bool&) { changed(); }, Published<bool>::Start::skipCurrentValue);
    (*all)[1] = show.tiles.subscribe([changed](const QList<SlideshowTileSlot>&) { changed(); },
        Published<QList<SlideshowTileSlot>>::Start::skipCurrentValue);
    (*all)[2] = show.activeTileIndex.subscribe(
        [changed](const QList<int>&) { changed(); }, Published<QList<int>>::Start::skipCurrentValue);
    (*all)[3] = show.isFilling.subscribe(
        [changed](const bool&) { changed(); }, Published<bool>::Start::skipCurrentValue);
    return Subscription([all] {
        for (Subscription& s : *all)
            s.cancel();
    });
}

} // namespace vt
