#pragma once

#include <mutex>

namespace vt {

// The Stop button's flag, shared by reference between the main thread (which
// sets it) and a folder scan (which reads it at its checkpoints). Once set it
// stays set.
class StopFlag {
public:
    void set();
    bool isOn() const;

private:
    mutable std::mutex m_lock;
    bool m_on = false;
};

} // namespace vt
