#include "platform/UuidBatch.h"

#include <QRandomGenerator>

#include <cstring>

namespace vt {

QUuid UuidBatch::next()
{
    if (m_next == kPerRead) {
        QRandomGenerator::system()->fillRange(m_words.data(), qsizetype(m_words.size()));
        m_next = 0;
    }
    const quint32* words = m_words.data() + 4 * m_next++;
    QUuid id;
    id.data1 = words[0];
    id.data2 = quint16(words[1]);
    id.data3 = quint16((words[1] >> 16 & 0x0FFF) | 0x4000); // random
    std::memcpy(id.data4, words + 2, sizeof id.data4);
    id.data4[0] = uchar((id.data4[0] & 0x3F) | 0x80); // the variant of RFC 4122
    return id;
}

} // namespace vt
