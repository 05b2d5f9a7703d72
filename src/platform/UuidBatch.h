#pragma once

#include <QUuid>

#include <array>

namespace vt {

// Random (version 4) UUIDs as QUuid::createUuid makes them, from the system's
// random source read once for many: one read per UUID is a system call each,
// which a folder scan making an item per file cannot afford. The kernel's
// source is read, not the processor's random instruction Qt prefers, which
// costs about a microsecond a UUID on some processors. One per thread.
class UuidBatch {
public:
    QUuid next();

private:
    static constexpr int kPerRead = 256;
    std::array<quint32, 4 * kPerRead> m_words {};
    int m_next = kPerRead;
};

} // namespace vt
