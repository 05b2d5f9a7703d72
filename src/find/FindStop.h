#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace vt {

// Asked by a find run's worker, between items, between the terms of one
// item's query and along a long wildcard search, whether its run is still
// wanted. Once it answers yes it keeps answering yes, and the worker ends
// without a result. Any thread.
class FindStop {
public:
    // A stop that never comes: matching outside a run.
    FindStop() = default;
    explicit FindStop(std::function<bool()> stopped);

    // The stop of the run of `generation`: it comes once `latest`, which the
    // main thread moves on when a newer run starts or the find ends, holds
    // another generation.
    static FindStop of(std::shared_ptr<const std::atomic<std::uint64_t>> latest, std::uint64_t generation);

    bool stopped() const { return m_stopped && m_stopped(); }

private:
    std::function<bool()> m_stopped;
};

} // namespace vt
