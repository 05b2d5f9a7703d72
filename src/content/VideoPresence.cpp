#include "content/VideoPresence.h"

namespace vt {

bool VideoPresence::isVideo(const ImageAsset& item)
{
    ++m_read;
    return item.mediaKind() == MediaKind::video;
}

bool VideoPresence::anyVideo(const QList<ImageAsset>& items)
{
    const qsizetype n = items.size();
    qsizetype from = 0;
    if (m_asked && n == m_last.size()) {
        // The items before the last first video were no videos: of those, only
        // the ones whose value changed are read.
        const qsizetype end = m_first < 0 ? n : m_first;
        qsizetype i = 0;
        for (; i < end; ++i) {
            if (!items.at(i).sharesValueWith(m_last.at(i)) && isVideo(items.at(i)))
                break;
        }
        if (i < end || (i < n && (items.at(i).sharesValueWith(m_last.at(i)) || isVideo(items.at(i))))) {
            m_first = i;
            m_last = items;
            return true;
        }
        if (i >= n) {
            m_first = -1;
            m_last = items;
            return false;
        }
        // The first video is one no more: read on from it.
        from = i + 1;
    }
    m_first = -1;
    for (qsizetype i = from; i < n; ++i) {
        if (isVideo(items.at(i))) {
            m_first = i;
            break;
        }
    }
    m_asked = true;
    m_last = items;
    return m_first >= 0;
}

} // namespace vt
