#include "content/VideoPresence.h"
#include "platform/ReleaseElsewhere.h"

namespace vt {

bool VideoPresence::isVideo(const ImageAsset& item)
{
    ++m_read;
    return item.mediaKind() == MediaKind::video;
}

bool VideoPresence::remember(const QList<ImageAsset>& items, qsizetype first)
{
    m_asked = true;
    ReleaseElsewhere::replace(m_last, items);
    m_first = first;
    return first >= 0;
}

bool VideoPresence::anyVideo(const QList<ImageAsset>& items)
{
    const qsizetype n = items.size();
    qsizetype from = 0;
    if (m_asked && n == m_last.size()) {
        const auto changed = [&](qsizetype i) { return !items.at(i).sharesValueWith(m_last.at(i)); };
        // The items before the last first video were no videos: of those, only
        // the ones whose value changed are read.
        const qsizetype end = m_first < 0 ? n : m_first;
        for (qsizetype i = 0; i < end; ++i) {
            if (changed(i) && isVideo(items.at(i)))
                return remember(items, i);
        }
        if (end == n)
            return remember(items, -1);
        if (!changed(end) || isVideo(items.at(end)))
            return remember(items, end);
        // The first video is one no more: read on from it.
        from = end + 1;
    }
    for (qsizetype i = from; i < n; ++i) {
        if (isVideo(items.at(i)))
            return remember(items, i);
    }
    return remember(items, -1);
}

} // namespace vt
