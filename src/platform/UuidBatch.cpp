/*
 * Hands out random version 4 UUIDs from a buffer of 1024 random words, four to a UUID, and refills
 * it once 256 have been taken.
 */
#include "platform/UuidBatch.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace vt {

namespace {

// Fills `bytes` from the kernel's random source; false when it cannot be read.
bool fillFromKernel(void* bytes, size_t size)
{
    // getrandom may deliver fewer bytes than asked when a signal arrives, so the loop goes on
    // behind what was written until nothing is left.
    auto* at = static_cast<unsigned char*>(bytes);
    while (size > 0) {
        const ssize_t read = ::getrandom(at, size, 0);
        if (read < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        at += read;
        size -= size_t(read);
    }
    return true;
}

} // namespace

QUuid UuidBatch::next()
{
    if (m_next == kPerRead) {
        if (!fillFromKernel(m_words.data(), sizeof m_words))
            QRandomGenerator::system()->fillRange(m_words.data(), qsizetype(m_words.size()));
        m_next = 0;
    }
    const quint32* words = m_words.data() + 4 * m_next++;
    QUuid id;
    id.data1 = words[0];
    id.data2 = quint16(words[1]);
    // Keeps 12 bits of the upper half of words[1] and sets the version in the top four: 0xABCD
    // becomes 0x4BCD.
    id.data3 = quint16((words[1] >> 16 & 0x0FFF) | 0x4000); // random
    std::memcpy(id.data4, words + 2, sizeof id.data4);
    id.data4[0] = uchar((id.data4[0] & 0x3F) | 0x80); // the variant of RFC 4122
    return id;
}

} // namespace vt
