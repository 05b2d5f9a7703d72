#pragma once

#include <QtGlobal>

#include <mutex>

namespace vt {

// How many files the folder walks of the running adds have found. Written by
// the walks and the identification of extension-less files from their own
// threads, read by the main thread; the lock is held for one read or one
// addition only.
class FoundCounter {
public:
    qint64 value() const
    {
        std::lock_guard guard(m_lock);
        return m_n;
    }
    void add(qint64 amount)
    {
        std::lock_guard guard(m_lock);
        m_n += amount;
    }
    void reset()
    {
        std::lock_guard guard(m_lock);
        m_n = 0;
    }

private:
    mutable std::mutex m_lock;
    qint64 m_n = 0;
};

} // namespace vt
