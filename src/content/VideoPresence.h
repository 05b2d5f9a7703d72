#pragma once

#include "library/ImageAsset.h"

#include <QList>

namespace vt {

// Whether a list of items holds a video. Asked again about a changed list, it
// reads only the items that no longer share their value with the list asked
// about last, up to the first video, so a list with a few changed items is not
// read item by item. Main thread only.
class VideoPresence {
public:
    bool anyVideo(const QList<ImageAsset>& items);
    // How many items' kinds were read, over every question.
    qsizetype itemsRead() const { return m_read; }

private:
    bool isVideo(const ImageAsset& item);
    // Keeps the list and its first video (or -1); whether it has one.
    bool remember(const QList<ImageAsset>& items, qsizetype first);

    QList<ImageAsset> m_last;
    qsizetype m_first = -1; // the first video of m_last, or -1
    bool m_asked = false;
    qsizetype m_read = 0;
};

} // namespace vt
