#include "relocate/StopFlag.h"

namespace vt {

void StopFlag::set()
{
    const std::lock_guard guard(m_lock);
    m_on = true;
}

bool StopFlag::isOn() const
{
    const std::lock_guard guard(m_lock);
    return m_on;
}

} // namespace vt
