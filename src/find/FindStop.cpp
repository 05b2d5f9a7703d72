#include "find/FindStop.h"

namespace vt {

FindStop::FindStop(std::function<bool()> stopped)
    : m_stopped(std::move(stopped))
{
}

FindStop FindStop::of(std::shared_ptr<const std::atomic<std::uint64_t>> latest, std::uint64_t generation)
{
    return FindStop([latest = std::move(latest), generation] {
        return latest->load(std::memory_order_relaxed) != generation;
    });
}

} // namespace vt
