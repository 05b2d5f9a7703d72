#include "content/VideoPresence.h"
#include "library/ImageLibrary.h"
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

bool VideoPresence::anyVideo(const ImageLibrary& library)
{
    const QList<ImageAsset>& items = library.assets.get();
    const quint64 revision = library.assets.revision();
    const std::optional<QList<qsizetype>> changedAt
        = m_asked && m_library == &library && m_revision && items.size() == m_last.size()
        ? library.itemTrail().changedBetween(*m_revision, revision)
        : std::nullopt;
    bool any = false;
    if (!changedAt) {
        any = anyVideo(items);
    } else {
        // Before the last first video every item was none: of those, only the
        // changed ones are read. The first one gone, the rest is read on.
        qsizetype first = -2;
        for (const qsizetype i : *changedAt) {
            if (m_first >= 0 && i > m_first)
                break;
            ++m_visited;
            if (isVideo(items.at(i))) {
                first = i;
                break;
            }
            if (i == m_first) {
                first = -1;
                for (qsizetype k = m_first + 1; first < 0 && k < items.size(); ++k) {
                    ++m_visited;
                    if (isVideo(items.at(k)))
                        first = k;
                }
                break;
            }
        }
        any = remember(items, first == -2 ? m_first : first);
    }
    m_library = &library;
    m_revision = revision;
    return any;
}

bool VideoPresence::anyVideo(const QList<ImageAsset>& items)
{
    m_revision.reset();
    const qsizetype n = items.size();
    qsizetype from = 0;
    if (m_asked && n == m_last.size()) {
        const auto changed = [&](qsizetype i) {
            ++m_visited;
            return !items.at(i).sharesValueWith(m_last.at(i));
        };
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
        ++m_visited;
        if (isVideo(items.at(i)))
            return remember(items, i);
    }
    return remember(items, -1);
}

} // namespace vt
