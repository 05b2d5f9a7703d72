/*
 * Sets how many tile videos may play, which of them stop first and where a still is taken, from
 * the arguments alone.
 */
#include "slideshow/SlideshowVideoRules.h"

#include <algorithm>
#include <cmath>

namespace vt::SlideshowVideoRules {

int effectiveMaxVideos(int stored, WorkTier::Tier tier)
{
    // Clamped first, so the tier can only lower it: 30 becomes 25, and then 4 when reduced, while
    // 3 stays 3.
    int cap = std::clamp(stored, 1, kMostVideos);
    if (tier == WorkTier::Tier::reduced)
        cap = std::min(cap, 4);
    else if (tier == WorkTier::Tier::minimal)
        cap = 1;
    return cap;
}

double holdFrameTime(std::optional<double> duration)
{
    const double d = duration.value_or(0);
    if (!std::isfinite(d) || !(d > 0))
        return 0;
    if (d < 4)
        return d * 0.5;
    // At 10 s the 12% mark is 1.2 and is raised to 2; at 100 s it is 12. From 4 s up, d - 2 is at
    // least 2, so both margins hold.
    return std::min(std::max(2.0, 0.12 * d), d - 2);
}

QList<int> tilesToStop(const QList<int>& playing, const QList<double>& progress, int cap)
{
    if (playing.size() <= cap)
        return {};
    QList<int> order = playing;
    auto played = [&](int tile) { return tile >= 0 && tile < progress.size() ? progress.at(tile) : 0.0; };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return played(a) < played(b); });
    // The front of the order stops: progress 0.9, 0.1 and 0.5 under a cap of 2 stops the tile at
    // 0.1.
    return order.mid(0, playing.size() - std::max(cap, 0));
}

} // namespace vt::SlideshowVideoRules
